#pragma once
// The command line of `notekart`. Parsing never exits: it returns what to do,
// or an error text that main prints with exit code 2.
#include <optional>
#include <string>
#include <vector>

#include "app/OptionTable.h"
#include "app/RaceOptions.h"
#include "app/TuningRange.h"
#include "engine/core/Result.h"
#include "game/voice/Listening.h"

namespace app {

struct Options {
    enum class Mode { Play, Help, Version, Analyze, AnalyzeHelp, Records, Stats };
    Mode mode = Mode::Play;
    std::string analyzeFile;  // Mode::Analyze: the recording
    int analyzeTuning = 440;  // Mode::Analyze: reference pitch of A, Hz, that names the notes
    std::optional<std::string> analyzePlot;  // Mode::Analyze: PNG picture of the analysis
    int plotWidth = 1200;                    // pixels
    int plotHeight = 600;                    // pixels
    // --listen: how the voice is heard; for play it is stored as the player's
    // choice before the scene loads, for analyze it picks the analysis.
    std::optional<KartGame::KartSystems::ListeningMode> listening;
    std::optional<std::string> recordsFile;  // Mode::Records: one file instead of the data folder's
    bool statsCsv = false;                   // Mode::Stats: CSV instead of the table
    std::optional<std::string> statsPlot;    // Mode::Stats: PNG chart of the per-note figures
    bool headless = false;
    bool windowed = false;  // keep a window instead of going full screen at start-up
    bool verbose = false;   // every log line on the terminal, not only warnings and errors
    int frames = -1;               // -1: until quit (windowed) / 600 frames (headless)
    double frameSeconds = 1.0 / 60.0;  // simulated frame length of a headless run
    std::optional<std::string> dataDir;
    std::optional<unsigned long long> seed;
    std::optional<std::string> screenshot;  // PNG written from the last of `frames` frames
    RaceOptions race;  // --singer, --mic-file, --demo, --trace and the race's choices
};

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
std::string AnalyzeUsageText();

// The options of `notekart` (the race's are RaceOptionTable()), of
// `notekart analyze FILE`, of `notekart records` and of `notekart stats`: one row each, from which
// the parsing and the --help lines come.
const OptionTable<Options>& PlayOptions();
const OptionTable<Options>& AnalyzeOptions();
const OptionTable<Options>& RecordsOptions();
const OptionTable<Options>& StatsOptions();

// Simulated frame lengths --frame-ms accepts, ms. Shorter frames once made a
// run that never ended: at 1e-300 ms game time does not advance at all, and
// below 1 ms a 900 s race needs a million frames or more. Longer ones run
// five fixed steps and more per frame, where a frame's input and its note
// lose their meaning, and past a third of a second the engine's cap on a
// frame's game time would silently shorten them. Displays run at 4-50 ms.
inline constexpr int kMinFrameMs = 1;
inline constexpr int kMaxFrameMs = 100;

// Picture sizes --plot-size accepts, pixels a side.
inline constexpr int kMinPlotSide = 200;
inline constexpr int kMaxPlotSide = 8000;

}  // namespace app
