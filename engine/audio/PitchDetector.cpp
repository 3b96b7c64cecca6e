#include "engine/audio/PitchDetector.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/FftwPlanner.h"
#include "engine/core/Assert.h"

namespace engine {
namespace {

// The smallest length of the form 2^a 3^b 5^c that holds n: FFTW is fast on
// those, and a power of two alone would often nearly double the work.
int TransformLength(int n) {
    int best = 1;
    while (best < n) best *= 2;
    for (int p5 = 1; p5 < best; p5 *= 5)
        for (int p35 = p5; p35 < best; p35 *= 3) {
            int v = p35;
            while (v < n) v *= 2;
            best = std::min(best, v);
        }
    return best;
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
    m_NsdfLength = 0;
    m_Block = blockSize;
    m_Rate = sampleRate;
}

PitchEstimate PitchDetector::Detect(std::span<const float> block, int sampleRate) {
    Prepare(static_cast<int>(block.size()), sampleRate);
    m_NsdfLength = 0;
    const int n = m_Block;

    double energy = 0;
    for (float s : block) energy += static_cast<double>(s) * s;
    const double rms = std::sqrt(energy / n);
    if (!(rms >= m_Settings.minRms) || !std::isfinite(rms) || m_MinLag + 1 >= m_MaxLag) return {};

    // Autocorrelation r(t) = IFFT(|FFT(x)|^2), scaled by the transform length.
    std::copy(block.begin(), block.end(), m_Time);
    std::fill(m_Time + n, m_Time + m_Padded, 0.0f);
    fftwf_execute(static_cast<fftwf_plan>(m_Forward));
    auto* freq = static_cast<fftwf_complex*>(m_Freq);
    for (int k = 0; k <= m_Padded / 2; ++k) {
        freq[k][0] = freq[k][0] * freq[k][0] + freq[k][1] * freq[k][1];
        freq[k][1] = 0.0f;
    }
    fftwf_execute(static_cast<fftwf_plan>(m_Inverse));

    // n(t) = 2 r(t) / m(t), with m(t) kept as a running sum (in double: it is
    // a difference of large sums at long lags).
    const double scale = 2.0 / m_Padded;
    double m = 2.0 * energy;
    for (int t = 0; t <= m_MaxLag; ++t) {
        if (t > 0) {
            const double early = block[static_cast<std::size_t>(t - 1)];
            const double late = block[static_cast<std::size_t>(n - t)];
            m -= early * early + late * late;
        }
        m_Nsdf[static_cast<std::size_t>(t)] = m > 1e-20 ? static_cast<float>(scale * m_Time[t] / m) : 0.0f;
    }
    m_NsdfLength = static_cast<std::size_t>(m_MaxLag) + 1;
    const float* v = m_Nsdf.data();

    // Key maxima: the highest point of each positive lobe after the first
    // zero crossing, inside the searched lags (a lobe cut off by the longest
    // lag has no known top and is left out). Two passes over the lobes: the
    // best match first, then the first lobe that reaches its share.
    auto forEachKeyMaximum = [&](auto&& visit) {
        int t = 1;
        while (t < m_MaxLag && v[t] > 0.0f) ++t;
        while (t < m_MaxLag) {
            while (t < m_MaxLag && v[t] <= 0.0f) ++t;
            int top = t;
            while (t < m_MaxLag && v[t] > 0.0f) {
                if (v[t] > v[top]) top = t;
                ++t;
            }
            if (t >= m_MaxLag) break;
            if (top >= m_MinLag && top > 0 && visit(top)) return;
        }
    };
    float best = 0.0f;
    forEachKeyMaximum([&](int top) {
        best = std::max(best, v[top]);
        return false;
    });
    if (!(best > 0.0f)) return {};
    int chosen = -1;
    const float share = m_Settings.peakShare * best;
    forEachKeyMaximum([&](int top) {
        if (v[top] < share) return false;
        chosen = top;
        return true;
    });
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
    return {hz, clarity};
}

}  // namespace engine
