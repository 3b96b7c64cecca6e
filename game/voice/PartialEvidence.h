#pragma once
// Whether a held note still sounds, from the spectrum around its partials.
//
// A plucked string at C6 falls 40-55 dB a second; half a second in, a room's
// broadband noise is louder than the whole note and the period detector finds
// no pitch any more. In the note's own few spectrum bins, though, the string
// is still well above the noise around it: noise spreads its power over every
// bin, a partial puts all of its own into one.
//
// So for each of the held pitch's first `kPartials` partials the strongest
// bin within one bin of where it belongs, if it is a top of its own centred
// within 60 cents (or half a bin) of the partial, is compared with the median
// of the bins beside it (a band on each side, clear of the partial's own
// window lobe); the note stands when the sum of those ratios, in dB, reaches
// `standsDb`. The median is the local floor: a few other peaks (another
// partial, a hum) move it little. Blackman-Harris window, so a loud note's
// own leakage and the low end of pink noise stay out of the bands. Noise
// alone sums to about 3 dB (18 dB at p99); a fading pluck's partials, 16-21 dB
// each where its period is lost (game/voice/precise-listening.md).
//
// It answers only about the pitch it is asked about: it can keep a held note,
// never find one. Allocation: Prepare (or the first call at a new size)
// allocates; a prepared Stands allocates nothing.
#include <array>
#include <span>
#include <vector>

#include "engine/audio/Spectrum.h"

namespace KartGame::KartSystems {

struct PartialEvidenceSettings {
    float standsDb = 28.0f;  // the partials' summed prominence a held note needs
};

class PartialEvidence {
public:
    static constexpr int kPartials = 3;

    explicit PartialEvidence(PartialEvidenceSettings settings = {}) : m_Settings(settings) {}

    // For blocks of `blockSize` samples: a power of two from 128 to 16384.
    void Prepare(int blockSize);

    // The summed prominence, dB, of `hz`'s first partials in `block` (oldest
    // first); 0 for a pitch out of the block's range or a block of a size
    // the spectrum cannot take.
    float ProminenceDb(std::span<const float> block, float hz, int sampleRate);
    bool Stands(std::span<const float> block, float hz, int sampleRate) {
        return ProminenceDb(block, hz, sampleRate) >= m_Settings.standsDb;
    }

    const PartialEvidenceSettings& settings() const { return m_Settings; }

private:
    // The partial at bin `at` over the median of the bands beside it, dB.
    float PartialDb(double at);

    PartialEvidenceSettings m_Settings;
    engine::SpectrumAnalyzer m_Spectrum;
    std::vector<float> m_Bins;
    std::array<float, 32> m_Band{};
};

}  // namespace KartGame::KartSystems
