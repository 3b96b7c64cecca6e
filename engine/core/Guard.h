#pragma once
// User code (components' lifecycle calls, timers, routines, trigger listeners)
// runs inside the engine's frame. A failing call ends that call only: the frame
// and every other component go on, and the log says which step failed.
#include <exception>
#include <string_view>

namespace engine {

// Logs the exception held by `error` as an error naming `step`:
// "exception in <step>: <what>" for a standard exception,
// "unknown exception in <step>" for anything else thrown.
void LogStepException(std::string_view step, std::exception_ptr error) noexcept;

// Runs `f`; an exception it throws is logged with the step's name and goes no further.
// Returns false when `f` threw.
template <class F>
bool RunGuarded(std::string_view step, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        LogStepException(step, std::current_exception());
        return false;
    }
}

}  // namespace engine
