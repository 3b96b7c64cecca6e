#pragma once
// The reference pitches of A the command line accepts (analyze --tuning, the
// race's --tuning), Hz: any A a player might tune to, and far beyond;
// outside, no note could ever be named.
#include <string>

#include "app/OptionTable.h"

namespace app {

inline constexpr int kMinTuningHz = 1;
inline constexpr int kMaxTuningHz = 2000;

// The --tuning row of a command: one rule for every command that takes it.
template <class Target>
Option<Target> TuningOption(std::string help, std::function<void(int hz, Target&)> put) {
    const std::string range = std::to_string(kMinTuningHz) + " to " + std::to_string(kMaxTuningHz);
    return Takes<Target>("--tuning", "HZ", help + ", from " + range + " Hz", "a whole number of hertz from " + range,
                         "442", [put = std::move(put)](const std::string& v, Target& t) {
                             const std::optional<int> hz = engine::ParseInRange(v, kMinTuningHz, kMaxTuningHz);
                             if (hz) put(*hz, t);
                             return hz.has_value();
                         });
}

}  // namespace app
