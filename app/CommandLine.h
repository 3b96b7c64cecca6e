#pragma once
// The command line of `notekart`. Parsing never exits: it returns what to do,
// or an error text that main prints with exit code 2.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app {

struct Options {
    enum class Mode { Play, Help, Version };
    Mode mode = Mode::Play;
    bool headless = false;
    int frames = -1;               // -1: until quit (windowed) / 600 frames (headless)
    double frameSeconds = 1.0 / 60.0;  // simulated frame length of a headless run
    std::optional<std::string> dataDir;
    std::optional<unsigned long long> seed;
    std::optional<std::string> screenshot;  // PNG written from the last of `frames` frames
};

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
