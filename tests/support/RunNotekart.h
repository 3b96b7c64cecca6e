#pragma once
// Runs the real executable as a player runs it, for whole-program tests.
// The test target defines NOTEKART_EXE as the built game's path.
#include <string>

#include "tests/support/RunCommand.h"

namespace testing_support {

// `args` go through the shell as written; `envPrefix` (for instance "DISPLAY=")
// comes before the program.
inline ProcessRun RunNotekart(const std::string& args, const std::string& envPrefix = "") {
    return RunCommand(envPrefix + " " + NOTEKART_EXE + " " + args);
}

}  // namespace testing_support
