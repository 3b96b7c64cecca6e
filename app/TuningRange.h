#pragma once
// The reference pitches of A the command line accepts (analyze --tuning, the
// race's --tuning), Hz: any A a player might tune to, and far beyond;
// outside, no note could ever be named.

namespace app {

inline constexpr int kMinTuningHz = 1;
inline constexpr int kMaxTuningHz = 2000;

}  // namespace app
