// notekart: learn to read and to pitch notes by driving a kart with your voice.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/AnalyzeCommand.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "app/HeadlessRun.h"
#include "app/RecordsCommand.h"
#include "app/ScratchProfile.h"
#include "app/StatsCommand.h"
#include "app/WindowedRun.h"
#include "app/scoreboard/ScoreboardCommand.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "scoreboard")
        return app::scoreboard::RunScoreboardCommand({args.begin() + 1, args.end()}, stdout, stderr);
    auto parsed = app::ParseCommandLine(args);
    if (!parsed) {
        std::fprintf(stderr, "notekart: %s\n", parsed.error().c_str());
        return 2;
    }
    app::Options& options = *parsed;
    // The log file keeps every line; the terminal is for what a person must
    // see: warnings, errors and the run's own results (printed, not logged).
    if (!options.verbose) engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    switch (options.mode) {
        case app::Options::Mode::Help: std::fputs(app::UsageText().c_str(), stdout); return 0;
        case app::Options::Mode::Version: std::printf("notekart %s\n", NOTEKART_VERSION); return 0;
        case app::Options::Mode::AnalyzeHelp: std::fputs(app::AnalyzeUsageText().c_str(), stdout); return 0;
        case app::Options::Mode::Analyze: {
            const int code = app::RunAnalyzeCommand(options, stdout, stderr);
            // The close is the last write: a full disk may only show here.
            if (std::fclose(stdout) != 0 && code == 0) {
                std::fprintf(stderr, "notekart: could not write the analysis: %s\n", std::strerror(errno));
                return 1;
            }
            return code;
        }
        case app::Options::Mode::Records:
            return options.recordsFile ? app::RunRecordsFile(*options.recordsFile, stdout, stderr)
                                       : app::RunRecordsList(options.dataDir, stdout, stderr);
        case app::Options::Mode::Stats:
            return app::RunStatsCommand({options.dataDir, options.statsCsv, options.statsPlot, options.plotWidth,
                                         options.plotHeight},
                                        stdout, stderr);
        case app::Options::Mode::Play: break;
    }
    // Every way of playing loads the track: without the game's own files
    // there is nothing to run, and the reason is one line, not a scene error.
    if (const auto& assets = engine::GameAssetFolder(); !assets) {
        std::fprintf(stderr, "notekart: %s\n", assets.error().c_str());
        return 1;
    }
    if (options.headless && options.screenshot) {
        // A headless run draws nothing: exiting 0 without the picture would be a lie.
        std::fprintf(stderr, "notekart: cannot take a screenshot in a headless run (drop --headless)\n");
        return 1;
    }
    // Declared before any engine, so the folder outlives every file kept in it.
    auto scratch = app::UseScratchProfileIfNeeded(options);
    if (!scratch) {
        std::fprintf(stderr, "notekart: %s\n", scratch.error().c_str());
        return 1;
    }
    if (!options.headless)
        if (auto windowed = app::RunWindowed(options)) return *windowed;
    if (args.empty()) {
        // The first command a newcomer types, on a machine without a display:
        // show the game racing rather than 600 frames of a menu nobody sees.
        options.race.singer = true;
        auto singersProfile = app::UseScratchProfileIfNeeded(options);
        if (!singersProfile) {
            std::fprintf(stderr, "notekart: %s\n", singersProfile.error().c_str());
            return 1;
        }
        const int code = app::RunHeadlessRace(options, stdout, stderr);
        std::printf("notekart: that was the built-in singer; to play yourself, start notekart where a display is "
                    "available (DISPLAY or WAYLAND_DISPLAY set)\n");
        return code;
    }
    if (options.race.IsRace()) return app::RunHeadlessRace(options, stdout, stderr);
    return app::RunHeadlessFrames(options, stdout, stderr);
}
