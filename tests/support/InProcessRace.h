#pragma once
// A headless race run in this process, as notekart runs it (the command line
// parsed, then app::RunHeadlessRace), with what it printed on each stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"

namespace testing_support {

// All of a temporary file, from its start.
inline std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

struct InProcessRace {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The lines of `out` that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> found;
        std::stringstream s(out);
        for (std::string l; std::getline(s, l);)
            if (l.rfind(prefix, 0) == 0) found.push_back(l);
        return found;
    }
};

inline InProcessRace RunInProcess(const std::vector<std::string>& args) {
    InProcessRace run;
    auto options = app::ParseCommandLine(args);
    EXPECT_TRUE(options.ok()) << options.error();
    if (!options) return run;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    run.exitCode = app::RunHeadlessRace(*options, out, err);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

}  // namespace testing_support
