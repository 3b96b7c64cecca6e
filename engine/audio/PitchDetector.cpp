#include "engine/audio/PitchDetector.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/FftwPlanner.h"
#include "engine/core/Assert.h"

namespace engine {
namespace {

// The smallest power of two, or three times one, that holds n: FFTW's
// estimated plans are fastest on those (measured: 3072 beats 2880 and 4096
// for the default block), and a power of two alone would often nearly double
// the work.
int TransformLength(int n) {
    int two = 1;
    while (two < n) two *= 2;
    int three = 3;
    while (three < n) three *= 2;
    return std::min(two, three);
}

// Sum of squares in eight independent float lanes, so that it vectorises.
float Energy(std::span<const float> block) {
    float lanes[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= block.size(); i += 8)
        for (std::size_t k = 0; k < 8; ++k) lanes[k] += block[i + k] * block[i + k];
    float sum = 0;
    for (; i < block.size(); ++i) sum += block[i] * block[i];
    for (float lane : lanes) sum += lane;
    return sum;
}

}  // namespace

PitchDetector::PitchDetector(PitchDetectorSettings settings) : m_Settings(settings) {}

PitchDetector::~PitchDetector() { Release(); }

void PitchDetector::Release() {
    std::lock_guard lock(FftwPlannerMutex());
    if (m_Forward) fftwf_destroy_plan(static_cast<fftwf_plan>(m_Forward));
    if (m_Inverse) fftwf_destroy_plan(static_cast<fftwf_plan>(m_Inverse));
    if (m_Time) fftwf_free(m_Time);
    if (m_Freq) fftwf_free(m_Freq);
    m_Forward = m_Inverse = nullptr;
    m_Time = nullptr;
    m_Freq = nullptr;
    m_Block = 0;
    m_Rate = 0;
}

void PitchDetector::Prepare(int blockSize, int sampleRate) {
    NK_ASSERT(blockSize >= 16, "a pitch block needs at least 16 samples");
    NK_ASSERT(sampleRate > 0, "a pitch block needs a sample rate");
    if (blockSize == m_Block && sampleRate == m_Rate) return;
    Release();
    const double rate = sampleRate;
    // Lags in samples: the shortest period searched and the longest, at most
    // half the block so that a period is always seen at least twice.
    m_MinLag = std::max(2, static_cast<int>(std::floor(rate / m_Settings.maxHz)));
    m_MaxLag = std::min(blockSize / 2, static_cast<int>(std::ceil(rate / m_Settings.minHz)) + 1);
    // Zero padding past the longest lag keeps the circular correlation from wrapping.
    m_Padded = TransformLength(blockSize + m_MaxLag + 1);
    {
        std::lock_guard lock(FftwPlannerMutex());
        m_Time = fftwf_alloc_real(static_cast<std::size_t>(m_Padded));
        auto* freq = fftwf_alloc_complex(static_cast<std::size_t>(m_Padded / 2 + 1));
        m_Freq = freq;
        // ESTIMATE: no timing runs at start-up, and planning leaves the buffers alone.
        m_Forward = fftwf_plan_dft_r2c_1d(m_Padded, m_Time, freq, FFTW_ESTIMATE);
        m_Inverse = fftwf_plan_dft_c2r_1d(m_Padded, freq, m_Time, FFTW_ESTIMATE);
        NK_ASSERT(m_Forward && m_Inverse, "FFTW could not plan the pitch transforms");
    }
    m_Nsdf.assign(static_cast<std::size_t>(std::max(m_MaxLag + 1, 1)), 0.0f);
    // At most one key maximum per two lags (a lobe and a gap).
    m_Keys.assign(static_cast<std::size_t>(std::max(m_MaxLag / 2 + 1, 1)), 0);
    m_NsdfLength = 0;
    m_Block = blockSize;
    m_Rate = sampleRate;
}

PitchEstimate PitchDetector::Detect(std::span<const float> block, int sampleRate) {
    Prepare(static_cast<int>(block.size()), sampleRate);
    m_NsdfLength = 0;
    const int n = m_Block;

    // The block's mean is taken out first: an offset (a cheap headset's DC, a
    // plucked string's or a room's lowest rumble) matches itself at every lag,
    // so n(t) would never cross zero and no lobe, hence no pitch, be found.
    float sum = 0;
    for (float x : block) sum += x;
    const float mean = sum / static_cast<float>(n);
    for (int i = 0; i < n; ++i) m_Time[i] = block[static_cast<std::size_t>(i)] - mean;
    const float energy = Energy(std::span<const float>(m_Time, static_cast<std::size_t>(n)));
    const float rms = std::sqrt(energy / static_cast<float>(n));
    if (!(rms >= m_Settings.minRms) || !std::isfinite(rms) || m_MinLag + 1 >= m_MaxLag) return {};

    // Autocorrelation r(t) = IFFT(|FFT(x)|^2), scaled by the transform length.
    std::fill(m_Time + n, m_Time + m_Padded, 0.0f);
    fftwf_execute(static_cast<fftwf_plan>(m_Forward));
    auto* freq = static_cast<fftwf_complex*>(m_Freq);
    for (int k = 0; k <= m_Padded / 2; ++k) {
        freq[k][0] = freq[k][0] * freq[k][0] + freq[k][1] * freq[k][1];
        freq[k][1] = 0.0f;
    }
    fftwf_execute(static_cast<fftwf_plan>(m_Inverse));

    // n(t) = 2 r(t) / m(t), with m(t) kept as a running sum. The longest lag
    // is under half the block, so m never falls below about half its start
    // and float keeps it to a few parts in a million.
    const float scale = 2.0f / static_cast<float>(m_Padded);
    float m = 2.0f * energy;
    const float floor = m * 1e-6f;
    m_Nsdf[0] = 1.0f;
    for (int t = 1; t <= m_MaxLag; ++t) {
        const float early = block[static_cast<std::size_t>(t - 1)] - mean;
        const float late = block[static_cast<std::size_t>(n - t)] - mean;
        m -= early * early + late * late;
        m_Nsdf[static_cast<std::size_t>(t)] = m > floor ? scale * m_Time[t] / m : 0.0f;
    }
    m_NsdfLength = static_cast<std::size_t>(m_MaxLag) + 1;
    const float* v = m_Nsdf.data();

    // Key maxima: the highest point of each positive lobe after the first
    // zero crossing, inside the searched lags (a lobe cut off by the longest
    // lag has no known top and is left out). The value of each top is kept
    // beside its lag, so the scan never waits on a load of the lobe's top.
    std::size_t keys = 0;
    float best = 0.0f;
    int t = 1;
    while (t < m_MaxLag && v[t] > 0.0f) ++t;
    while (t < m_MaxLag) {
        while (t < m_MaxLag && v[t] <= 0.0f) ++t;
        int top = t;
        float topValue = t < m_MaxLag ? v[t] : 0.0f;
        for (; t < m_MaxLag && v[t] > 0.0f; ++t)
            if (v[t] > topValue) {
                topValue = v[t];
                top = t;
            }
        if (t >= m_MaxLag) break;
        if (top >= m_MinLag && keys < m_Keys.size()) {
            m_Keys[keys++] = top;
            best = std::max(best, topValue);
        }
    }
    if (!(best > 0.0f)) return {};
    // The first that reaches its share of the best match.
    int chosen = -1;
    const float share = m_Settings.peakShare * best;
    for (std::size_t k = 0; k < keys && chosen < 0; ++k)
        if (v[m_Keys[k]] >= share) chosen = m_Keys[k];
    if (chosen < 1) return {};

    // Parabola through the three points around the chosen lag.
    const float a = v[chosen - 1], b = v[chosen], c = v[chosen + 1];
    const float curve = a - 2.0f * b + c;
    float shift = 0.0f;
    float peak = b;
    if (curve < 0.0f) {
        shift = std::clamp(0.5f * (a - c) / curve, -0.5f, 0.5f);
        peak = b - 0.25f * (a - c) * shift;
    }
    const float clarity = std::min(peak, 1.0f);
    const float hz = static_cast<float>(sampleRate / (chosen + static_cast<double>(shift)));
    if (!(clarity >= m_Settings.minClarity) || hz < m_Settings.minHz || hz > m_Settings.maxHz) return {};
    return {hz, clarity, rms};
}

}  // namespace engine
