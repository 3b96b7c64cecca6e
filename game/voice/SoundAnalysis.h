#pragma once
// The arithmetic of the sound analysis, over plain arrays: which spectrum bin
// is the pitch, where between bins it lies, and how it folds into the
// reference octave 220-440 Hz. KeyboardInput feeds it the live spectrum;
// `notekart analyze` feeds it a recording; tests feed it hand-made spectra.
#include <span>
#include <vector>

namespace KartGame::KartSystems {

// One accepted spectrum bin.
struct Peak {
    Peak(float amplitude_, int index_) : amplitude(amplitude_), index(index_) {}
    float amplitude;  // the bin's magnitude, as the spectrum gives it
    int index;        // bin number, 0 .. bins - 1
};

// Orders peaks largest amplitude first. A NaN amplitude counts as smaller than
// every number and equal to another NaN, so it sorts last.
struct AmpComparer {
    // The negated three-way comparison of a.amplitude with b.amplitude: -1 when a
    // goes before b, +1 when after, 0 when equal.
    int Compare(const Peak& a, const Peak& b) const;
    // For std::sort and friends: a goes strictly before b.
    bool operator()(const Peak& a, const Peak& b) const { return Compare(a, b) < 0; }
};

// Which bin is the pitch. Every bin whose magnitude is above `threshold` (and
// above 0) is appended to `peaks` in ascending bin order; the one with the
// largest amplitude wins (of equal ones, the lowest bin). Returns the winner's
// bin number, or -1 when no bin passes. `peaks` is left holding the candidates;
// its capacity is reused, so with capacity reserved nothing is allocated.
int ChoosePeakBin(std::span<const float> spectrum, float threshold, std::vector<Peak>& peaks);

// The fractional bin position of the pitch around bin k, from the magnitude of
// its two neighbours: k + 0.5 * (R^2 - L^2), with L and R the neighbours
// relative to bin k. A bin at either end of the spectrum is taken as it is.
float RefineBin(std::span<const float> spectrum, int k);

// Hertz of a (fractional) bin position: bins cover 0 Hz to half the sample rate.
float BinToHertz(float bin, int sampleRate, int bins);

// Folds a pitch towards the octave 220-440 Hz in one step: x2 for 110-220,
// x0.5 for 440-880, x4 at or below 110, x0.25 at or above 880; 0 stays 0. A
// pitch more than two octaves away lands outside the octave on purpose (50 Hz
// gives 200 Hz) so that it matches no note.
float FoldPitch(float pitch);

// Root mean square of the block; 0 for an empty block.
float Rms(std::span<const float> samples);
// 20 log10(rms / reference), never below -160 dB (a silent block).
float LevelDb(float rms, float reference);

// Rounds to the nearest whole number, a value exactly halfway to the even neighbour.
int RoundHalfToEven(float value);

}  // namespace KartGame::KartSystems

namespace KartGame::KartSystems {

// What one analysis of one block found.
struct SoundReading {
    float rms = 0;
    float db = -160;     // relative to the reference RMS, never below -160
    float pitch = 0;     // Hz before folding; 0 when no bin passed the threshold
    float folded = 0;    // Hz folded towards 220-440
};

// The whole analysis of one block: the level from `levelSamples`, the pitch
// from `spectrum` (bins covering 0 Hz to half of sampleRate). `peaks` is the
// caller's reusable candidate list; it is empty again on return.
SoundReading AnalyzeBlock(std::span<const float> levelSamples, std::span<const float> spectrum, float refValue,
                          float threshold, int sampleRate, std::vector<Peak>& peaks);

}  // namespace KartGame::KartSystems
