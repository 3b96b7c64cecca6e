#pragma once
// `notekart analyze FILE`: the game's own sound analysis run over a recording,
// one CSV line per 0.2 s block, for a player checking a microphone or an
// instrument and for us checking the analysis on real recordings.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app {

inline constexpr const char* kAnalyzeHeader = "time_s,rms,db,pitch_hz,folded_hz,rounded_hz,note";

// One analysis block: the analysis as the game runs it at time_s, over the
// latest samples up to that moment (silence before the recording starts).
struct AnalysisRow {
    double timeSeconds = 0;
    float rms = 0;
    float db = -160;
    float pitchHz = 0;
    float foldedHz = 0;
    int roundedHz = 0;
    // The notes whose accepted set holds roundedHz at the chosen reference
    // pitch, sharp names joined by "/" ("C/C#/F#"); empty when none does.
    std::string note;
};
std::string FormatRow(const AnalysisRow& row);

// Analyses channel 0 of the file at its own sample rate, block by block, and
// hands each row to `onRow` as soon as it is known (long files show progress).
// Blocks end every 0.2 s; the last one ends with the recording.
// referenceHz is the reference pitch of A that names the notes (the game's tuning).
engine::Status AnalyzeRecording(const std::string& path, const std::function<void(const AnalysisRow&)>& onRow,
                                int referenceHz = 440);

// The whole command: header and rows on `out`, a one-line error on `err`.
// Returns the exit code: 0, or 1 when the file cannot be read as sound.
int RunAnalyze(const std::string& path, std::FILE* out, std::FILE* err, int referenceHz = 440);

}  // namespace app
