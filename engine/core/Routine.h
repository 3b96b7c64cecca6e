#pragma once
// Cooperative routines: C++20 coroutines that a component owns.
//
//   engine::Routine Blink() {
//       for (;;) { Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first co_await, then is resumed by the
// engine in the routine phase of a later frame: NextFrame on the next frame,
// WaitForSeconds once that much game time has passed (never in the same frame,
// even for 0 s; never while the game is paused), a PendingOperation once it
// has completed. A routine ends with its component: its frame is destroyed
// with every local in it, so a routine may safely hold its component's `this`.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Time.h"

namespace engine {

// What a suspended routine waits for; written by the awaiters below.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, Until };
    Kind kind = Kind::None;
    double seconds = 0;              // Seconds: how long, counted from the suspension
    std::function<bool()> until;     // Until: resumed once this returns true
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(m_Handle); }
    // The scheduler takes the frame over; this object is empty afterwards.
    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::NextFrame, 0, {}}; }
    void await_resume() const noexcept {}
};

// Seconds of game time: scaled, and standing still while the game is paused.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {RoutineWait::Kind::Seconds, SecondsFromFloat(seconds), {}};
    }
    void await_resume() const noexcept {}
};

// Checked once a frame in the routine phase, from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = {RoutineWait::Kind::Until, 0, std::move(condition)}; }
    void await_resume() const noexcept {}
};

// An operation that finishes later, perhaps on another thread (a web request):
// the producer calls Complete once; a routine co_awaits it and gets the value.
template <class T>
class PendingOperation {
public:
    PendingOperation() : m_State(std::make_shared<State>()) {}

    void Complete(T value) const {
        {
            std::lock_guard lock(m_State->mutex);
            if (m_State->value) return;  // only the first completion counts
            m_State->value.emplace(std::move(value));
        }
        m_State->done.store(true, std::memory_order_release);
    }
    bool IsDone() const { return m_State->done.load(std::memory_order_acquire); }
    // Only once done.
    T result() const {
        std::lock_guard lock(m_State->mutex);
        return *m_State->value;
    }

    bool await_ready() const { return IsDone(); }
    void await_suspend(Routine::Handle h) const {
        auto state = m_State;
        h.promise().wait = {RoutineWait::Kind::Until, 0,
                            [state] { return state->done.load(std::memory_order_acquire); }};
    }
    T await_resume() const { return result(); }

private:
    struct State {
        std::atomic<bool> done{false};
        mutable std::mutex mutex;
        std::optional<T> value;
    };
    std::shared_ptr<State> m_State;
};

using RoutineId = std::uint64_t;

}  // namespace engine
