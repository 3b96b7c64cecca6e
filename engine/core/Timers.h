#pragma once
// Repeating timed invocation of a component's named method, in game time.
// Timers that fall due in the same frame run in the order of their due times
// (then in the order they were scheduled); a timer that fell due more than once
// in a long frame runs once per period missed, so a drill keeps its rhythm.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class TimerScheduler {
public:
    // period <= 0 makes a one-shot timer. Returns false (and logs) for a bad delay.
    bool Schedule(Component* owner, std::string name, std::function<void()> callback, double now,
                  double firstDelay, double period);
    // Cancels every pending invocation of that name on that owner.
    void Cancel(const Component* owner, std::string_view name);
    void CancelAll(const Component* owner);
    bool IsScheduled(const Component* owner, std::string_view name) const;
    // When a pending timer runs next (game time, s) and its period (s; <= 0
    // for a one-shot); empty when none of that name is pending.
    struct Pending {
        double due;
        double period;
    };
    std::optional<Pending> Find(const Component* owner, std::string_view name) const;
    std::size_t count() const;

    // Runs every invocation due at or before `now`.
    void RunDue(double now);
    void Clear();

private:
    struct Timer {
        std::uint64_t order;
        Component* owner;
        std::string name;
        std::function<void()> callback;
        double due;
        double period;
        bool alive;
        int runsThisFrame = 0;
    };
    std::vector<Timer> m_Timers;

    std::uint64_t m_NextOrder = 0;
};

}  // namespace engine
