#pragma once
// One block of `notekart analyze`: what the CSV line prints and the plot draws.
#include <string>

namespace app {

// The analysis as the game runs it at time_s, over the latest samples up to
// that moment (silence before the recording starts).
struct AnalysisRow {
    double timeSeconds = 0;
    float rms = 0;
    float db = -160;
    float pitchHz = 0;   // classic: the strongest peak; precise: the fundamental (0: unvoiced)
    float foldedHz = 0;
    int roundedHz = 0;
    // The notes that the pitch check would accept with each note on screen,
    // sharp names joined by "/" ("C/C#/F#"); empty when none would. Classic:
    // the notes whose accepted set holds roundedHz; precise: the note within
    // 50 cents of pitchHz in some octave.
    std::string note;
};

}  // namespace app
