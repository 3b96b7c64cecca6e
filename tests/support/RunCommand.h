#pragma once
// Runs a shell command as a person would type it, for tests of real processes.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct ProcessRun {
    int exitCode;        // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

inline ProcessRun RunCommand(const std::string& command) {
    ProcessRun run{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) run.output += buf.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testing_support
