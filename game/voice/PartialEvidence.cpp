#include "game/voice/PartialEvidence.h"

#include <algorithm>
#include <cmath>

namespace KartGame::KartSystems {
namespace {

// The window's main lobe reaches 4 bins either side; the floor's bands start
// past it and are 12 bins wide on each side.
constexpr int kLobe = 4;
constexpr int kGap = kLobe + 1;
constexpr int kBandWidth = 12;
// Magnitudes this small count as no sound at all (a silent band).
constexpr float kTinyPower = 1e-20f;
// 60 cents (HeldPitch's same note) as a share of the frequency: 2^(60/1200) - 1.
constexpr double kSameNoteShare = 0.03526492;

}  // namespace

void PartialEvidence::Prepare(int blockSize) {
    const int bins = blockSize / 2;
    if (blockSize % 2 != 0 || !engine::SpectrumAnalyzer::IsValidBinCount(bins)) return;
    if (static_cast<int>(m_Bins.size()) == bins) return;
    m_Bins.assign(static_cast<std::size_t>(bins), 0.0f);
    // The first Compute plans the transform and makes the window.
    const std::vector<float> silence(static_cast<std::size_t>(blockSize), 0.0f);
    m_Spectrum.Compute(silence, m_Bins, engine::FFTWindow::BlackmanHarris);
}

float PartialEvidence::PartialDb(double at) {
    const int bins = static_cast<int>(m_Bins.size());
    const int centre = static_cast<int>(std::lround(at));
    int top = centre - 1;
    for (int k = centre; k <= centre + 1; ++k)
        if (m_Bins[static_cast<std::size_t>(k)] > m_Bins[static_cast<std::size_t>(top)]) top = k;
    const float peak = m_Bins[static_cast<std::size_t>(top)];
    // The peak must be the partial's own: a top of its own (not the flank of
    // a neighbour's lobe) whose centre, by a parabola through the log
    // magnitudes, lies within the note's 60 cents or half a bin of where the
    // partial belongs. A semitone is about one bin at A4, well inside the
    // window's lobe, so without this a neighbour note would stand for it.
    const float before = m_Bins[static_cast<std::size_t>(top - 1)];
    const float after = m_Bins[static_cast<std::size_t>(top + 1)];
    // A broken input's NaN or infinity is no evidence (and would upset the median).
    if (!(peak > 0) || !std::isfinite(peak) || before > peak || after > peak) return 0.0f;
    const float a = std::log(std::max(before, kTinyPower)), b = std::log(peak), c = std::log(std::max(after, kTinyPower));
    const float curve = a - 2.0f * b + c;
    const double shift = curve < 0.0f ? std::clamp(0.5f * (a - c) / curve, -0.5f, 0.5f) : 0.0f;
    const double allowed = std::max(0.5, at * kSameNoteShare);
    if (std::fabs(top + shift - at) > allowed) return 0.0f;
    std::size_t n = 0;
    for (int k = centre - kGap - kBandWidth + 1; k <= centre + kGap + kBandWidth - 1; ++k) {
        if (std::abs(k - centre) < kGap || k < 1 || k >= bins) continue;
        const float v = m_Bins[static_cast<std::size_t>(k)];
        if (std::isfinite(v)) m_Band[n++] = v;
    }
    if (n == 0) return 0.0f;
    auto middle = m_Band.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(m_Band.begin(), middle, m_Band.begin() + static_cast<std::ptrdiff_t>(n));
    // Magnitudes: 20 log10 of the amplitude ratio is the power ratio in dB.
    const float floor = std::max(*middle, kTinyPower);
    if (peak <= floor) return 0.0f;
    return 20.0f * std::log10(peak / floor);
}

float PartialEvidence::ProminenceDb(std::span<const float> block, float hz, int sampleRate) {
    Prepare(static_cast<int>(block.size()));
    const int bins = static_cast<int>(m_Bins.size());
    if (bins == 0 || static_cast<int>(block.size()) != 2 * bins || !(hz > 0) || sampleRate <= 0) return 0.0f;
    const double binHz = static_cast<double>(sampleRate) / (2.0 * bins);
    // The partials that fit with their lobe and the upper band inside the spectrum.
    const double last = bins - kGap - kBandWidth;
    if (hz / binHz > last) return 0.0f;
    m_Spectrum.Compute(block, m_Bins, engine::FFTWindow::BlackmanHarris);
    float sum = 0;
    for (int k = 1; k <= kPartials; ++k) {
        const double at = k * hz / binHz;
        if (at > last) break;
        // Under two bins a partial cannot be told from the offset's lobe.
        if (at >= 2.0) sum += PartialDb(at);
    }
    return sum;
}

}  // namespace KartGame::KartSystems
