#pragma once
// The command line of `notekart`. Parsing never exits: it returns what to do,
// or an error text that main prints with exit code 2.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app {

struct Options {
    enum class Mode { Play, Help, Version, Analyze };
    Mode mode = Mode::Play;
    std::string analyzeFile;  // Mode::Analyze: the recording
    bool headless = false;
    int frames = -1;               // -1: until quit (windowed) / 600 frames (headless)
    double frameSeconds = 1.0 / 60.0;  // simulated frame length of a headless run
    std::optional<std::string> dataDir;
    std::optional<unsigned long long> seed;
};

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
