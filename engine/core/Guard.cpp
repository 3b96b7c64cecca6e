#include "engine/core/Guard.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void LogStepException(std::string_view step, std::exception_ptr error) noexcept {
    if (!error) return;
    // Logging may itself throw (out of memory): a guard must never let anything out.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error("exception in " + std::string(step) + ": " + e.what());
        } catch (...) {
            Log::Error("unknown exception in " + std::string(step));
        }
    } catch (...) {
    }
}

}  // namespace engine
