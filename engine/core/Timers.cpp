#include "engine/core/Timers.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// A very short period in a long frame must not freeze the game catching up.
constexpr int kMaxRunsPerTimerPerFrame = 1000;
}  // namespace

bool TimerScheduler::Schedule(Component* owner, std::string name, std::function<void()> callback, double now,
                              double firstDelay, double period) {
    if (!std::isfinite(firstDelay) || !std::isfinite(period)) {
        Log::Error("Invoke of '" + name + "' ignored: delay and period must be finite numbers");
        return false;
    }
    m_Timers.push_back(Timer{m_NextOrder++, owner, std::move(name), std::move(callback),
                             now + std::max(0.0, firstDelay), period, true, 0});
    return true;
}

void TimerScheduler::Cancel(const Component* owner, std::string_view name) {
    for (auto& t : m_Timers)
        if (t.owner == owner && t.name == name) t.alive = false;
}

void TimerScheduler::CancelAll(const Component* owner) {
    for (auto& t : m_Timers)
        if (t.owner == owner) t.alive = false;
}

bool TimerScheduler::IsScheduled(const Component* owner, std::string_view name) const {
    return std::any_of(m_Timers.begin(), m_Timers.end(),
                       [&](const Timer& t) { return t.alive && t.owner == owner && t.name == name; });
}

std::optional<TimerScheduler::Pending> TimerScheduler::Find(const Component* owner, std::string_view name) const {
    for (const Timer& t : m_Timers)
        if (t.alive && t.owner == owner && t.name == name) return Pending{t.due, t.period};
    return std::nullopt;
}

std::size_t TimerScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(m_Timers.begin(), m_Timers.end(), [](auto& t) { return t.alive; }));
}

void TimerScheduler::RunDue(double now) {
    // A min-heap of (due, order, position): with many timers in step (a scene's
    // timers often share one first delay) each run costs log n, not a scan.
    // Callbacks may schedule or cancel timers; the vector only grows until the
    // end of this call, so positions stay valid, but references do not.
    struct Due {
        double due;
        std::uint64_t order;
        std::size_t index;
        bool operator>(const Due& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    std::vector<Due> heap;
    auto push = [&](std::size_t i) {
        heap.push_back({m_Timers[i].due, m_Timers[i].order, i});
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    auto isDue = [&](const Timer& t) { return t.alive && t.due <= now + kDueTolerance; };

    std::size_t seen = 0;  // timers up to here are in the heap or not due
    for (;;) {
        for (; seen < m_Timers.size(); ++seen)
            if (isDue(m_Timers[seen])) push(seen);
        if (heap.empty()) break;

        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        Due next = heap.back();
        heap.pop_back();
        Timer& t = m_Timers[next.index];
        if (!isDue(t) || t.due != next.due) continue;  // cancelled since

        if (++t.runsThisFrame > kMaxRunsPerTimerPerFrame && t.period > 0) {
            Log::Warning("Timer '" + t.name + "' fell behind; skipping missed invocations");
            t.due = now + t.period;
            continue;
        }
        std::function<void()> callback = t.callback;  // the timer may be cancelled or replaced inside
        if (t.period > 0)
            t.due += t.period;
        else
            t.alive = false;
        try {
            callback();
        } catch (...) {
            // The vector may have grown inside: the timer's name is read again by position.
            LogStepException("timer '" + m_Timers[next.index].name + "'", std::current_exception());
        }
        if (isDue(m_Timers[next.index])) push(next.index);  // a long frame: due again
    }
    for (auto& t : m_Timers) t.runsThisFrame = 0;
    std::erase_if(m_Timers, [](const Timer& t) { return !t.alive; });
}

void TimerScheduler::Clear() { m_Timers.clear(); }

}  // namespace engine
