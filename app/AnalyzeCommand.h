#pragma once
// `notekart analyze FILE`: the game's own sound analysis run over a recording,
// one CSV line per 0.2 s block, for a player checking a microphone or an
// instrument and for us checking the analysis on real recordings.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/AnalysisRow.h"
#include "app/CommandLine.h"
#include "engine/core/Result.h"
#include "game/voice/Listening.h"

namespace app {

inline constexpr const char* kAnalyzeHeader = "time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note";

std::string FormatRow(const AnalysisRow& row);

struct AnalyzeSettings {
    int referenceHz = 440;  // the reference pitch of A that names the notes (the game's tuning)
    KartGame::KartSystems::ListeningMode listening = KartGame::KartSystems::ListeningMode::Classic;
    // Told now and then how far the analysis is: seconds done, and the
    // recording's length from its header (0 when unknown).
    std::function<void(double done, double total)> onProgress;
};

// Analyses channel 0 of the file at its own sample rate, block by block, and
// hands each row to `onRow` as soon as it is known (long files show progress).
// Blocks end every 0.2 s, however low the sample rate; the last one ends with
// the recording.
engine::Status AnalyzeRecording(const std::string& path, const std::function<void(const AnalysisRow&)>& onRow,
                                const AnalyzeSettings& settings);
inline engine::Status AnalyzeRecording(const std::string& path, const std::function<void(const AnalysisRow&)>& onRow,
                                       int referenceHz = 440) {
    AnalyzeSettings settings;
    settings.referenceHz = referenceHz;
    return AnalyzeRecording(path, onRow, settings);
}

// The whole command: header and rows on `out` (and the picture, with --plot),
// progress and a one-line error on `err`. Returns the exit code: 0, or 1 when
// the file cannot be read as sound or a result cannot be written. `out` is
// flushed and checked, not closed: main closes standard output and checks that.
int RunAnalyzeCommand(const Options& options, std::FILE* out, std::FILE* err);
int RunAnalyze(const std::string& path, std::FILE* out, std::FILE* err, int referenceHz = 440);

}  // namespace app
