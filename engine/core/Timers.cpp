#include "engine/core/Timers.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Sums of doubles that should meet exactly (0.2 added 25 times vs 5) may differ in the last bits.
constexpr double kDueTolerance = 1e-9;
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
                             now + std::max(0.0, firstDelay), period, true});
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

std::size_t TimerScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(m_Timers.begin(), m_Timers.end(), [](auto& t) { return t.alive; }));
}

void TimerScheduler::RunDue(double now) {
    // Callbacks may schedule or cancel timers (and so grow the vector): always
    // re-find by position and never hold a reference across a call.
    std::vector<std::pair<std::uint64_t, int>> runs;  // order -> runs this frame
    for (;;) {
        std::size_t next = m_Timers.size();
        for (std::size_t i = 0; i < m_Timers.size(); ++i) {
            const Timer& t = m_Timers[i];
            if (!t.alive || t.due > now + kDueTolerance) continue;
            if (next == m_Timers.size() || t.due < m_Timers[next].due ||
                (t.due == m_Timers[next].due && t.order < m_Timers[next].order))
                next = i;
        }
        if (next == m_Timers.size()) break;

        Timer& t = m_Timers[next];
        auto run = std::find_if(runs.begin(), runs.end(), [&](auto& r) { return r.first == t.order; });
        if (run == runs.end()) run = runs.insert(runs.end(), {t.order, 0});
        if (++run->second > kMaxRunsPerTimerPerFrame) {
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
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in timer: ") + e.what());
        }
    }
    std::erase_if(m_Timers, [](const Timer& t) { return !t.alive; });
}

void TimerScheduler::Clear() { m_Timers.clear(); }

}  // namespace engine
