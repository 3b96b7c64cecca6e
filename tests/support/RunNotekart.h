#pragma once
// Runs the real executable as a player runs it, for whole-program tests.
// The test target defines NOTEKART_EXE as the built game's path.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct ProcessRun {
    int exitCode;        // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

// `args` go through the shell as written; `envPrefix` (for instance "DISPLAY=")
// comes before the program.
inline ProcessRun RunNotekart(const std::string& args, const std::string& envPrefix = "") {
    const std::string command = envPrefix + " " + NOTEKART_EXE + " " + args + " 2>&1";
    ProcessRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) run.output += buf.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testing_support
