#include "game/voice/SoundAnalysis.h"

#include <cmath>

namespace KartGame::KartSystems {

int AmpComparer::Compare(const Peak& a, const Peak& b) const {
    // Three-way comparison of a with b where NaN is below every number.
    const bool aNaN = std::isnan(a.amplitude);
    const bool bNaN = std::isnan(b.amplitude);
    int threeWay;
    if (aNaN || bNaN)
        threeWay = aNaN == bNaN ? 0 : (aNaN ? -1 : 1);
    else
        threeWay = a.amplitude < b.amplitude ? -1 : (a.amplitude > b.amplitude ? 1 : 0);
    return -threeWay;
}

int ChoosePeakBin(std::span<const float> spectrum, float threshold, std::vector<Peak>& peaks) {
    // One pass: the strongest candidate wins however many there are. (Sorting
    // only once a handful of candidates exist would let the lowest bin win for a
    // quiet tone, whose few candidates all sit on the low skirt of its peak.)
    const AmpComparer order;
    int best = -1;
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        const float s = spectrum[i];
        if (!(s > 0.0f) || !(s > threshold)) continue;
        peaks.emplace_back(s, static_cast<int>(i));
        if (best < 0 || order.Compare(peaks.back(), peaks[static_cast<std::size_t>(best)]) < 0)
            best = static_cast<int>(peaks.size()) - 1;
    }
    return best < 0 ? -1 : peaks[static_cast<std::size_t>(best)].index;
}

float RefineBin(std::span<const float> spectrum, int k) {
    const int n = static_cast<int>(spectrum.size());
    if (k < 1 || k >= n - 1) return static_cast<float>(k);
    const float centre = spectrum[static_cast<std::size_t>(k)];
    const float l = spectrum[static_cast<std::size_t>(k - 1)] / centre;
    const float r = spectrum[static_cast<std::size_t>(k + 1)] / centre;
    return static_cast<float>(k) + 0.5f * (r * r - l * l);
}

float BinToHertz(float bin, int sampleRate, int bins) {
    if (bins <= 0) return 0.0f;
    return bin * (static_cast<float>(sampleRate) * 0.5f) / static_cast<float>(bins);
}

float FoldPitch(float p) {
    if (p == 0.0f) return 0.0f;
    if (p >= 220.0f && p <= 440.0f) return p;
    if (p > 110.0f && p < 220.0f) return p * 2.0f;
    if (p > 440.0f && p < 880.0f) return p * 0.5f;
    if (p <= 110.0f) return p * 4.0f;
    if (p >= 880.0f) return p * 0.25f;
    return p;  // NaN: nothing matches it anyway
}

float Rms(std::span<const float> samples) {
    if (samples.empty()) return 0.0f;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float LevelDb(float rms, float reference) {
    const float db = 20.0f * std::log10(rms / reference);
    // log10(0) is -inf, and a NaN (0/0) must not survive either.
    return db >= -160.0f ? db : -160.0f;
}

int RoundHalfToEven(float value) {
    // The default rounding mode sends halves to the even neighbour. Out of
    // range (or NaN) gives 0, which no accepted set holds.
    const float r = std::nearbyint(value);
    if (!(r > -1e9f && r < 1e9f)) return 0;
    return static_cast<int>(r);
}

}  // namespace KartGame::KartSystems

namespace KartGame::KartSystems {

SoundReading AnalyzeBlock(std::span<const float> levelSamples, std::span<const float> spectrum, float refValue,
                          float threshold, int sampleRate, std::vector<Peak>& peaks) {
    SoundReading r;
    r.rms = Rms(levelSamples);
    r.db = LevelDb(r.rms, refValue);
    const int k = ChoosePeakBin(spectrum, threshold, peaks);
    const float f = k < 0 ? 0.0f : RefineBin(spectrum, k);
    r.pitch = BinToHertz(f, sampleRate, static_cast<int>(spectrum.size()));
    peaks.clear();
    r.folded = FoldPitch(r.pitch);
    return r;
}

}  // namespace KartGame::KartSystems
