#pragma once
// notekart --headless [--frames N]: the sample scene for a number of
// simulated frames, without a window, sound device or network, then one line
// with the frames run and the game time. A race (--singer, --mic-file) is
// HeadlessRace's.
#include <cstdio>

#include "app/CommandLine.h"

namespace app {

// The exit code: 0, or 1 with the reason on `err`.
int RunHeadlessFrames(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace app
