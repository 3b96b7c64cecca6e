/*
 * Turns a block of 2N samples into N magnitudes with an FFTW real transform. Compute checks the
 * sizes, lets Prepare bring the buffers, plan, window and scale up to date, then transforms and
 * scales. Plan and buffers depend on the size alone, so a change of window kind rebuilds only the
 * coefficients and the scale.
 */
#include "engine/audio/Spectrum.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include "engine/audio/FftwPlanner.h"
#include "engine/core/Assert.h"

namespace engine {

// FFTW's planner works on global state, so making and destroying plans has to be serialised across
// all analyzers; fftwf_execute is exempt, which is why Compute runs it without this lock.
std::mutex& FftwPlannerMutex() {
    static std::mutex m;
    return m;
}

// A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. The range
// test also keeps out 0, which would pass the bit test.
bool SpectrumAnalyzer::IsValidBinCount(int bins) {
    return bins >= kMinBins && bins <= kMaxBins && (bins & (bins - 1)) == 0;
}

std::vector<float> MakeWindow(FFTWindow window, int size) {
    std::vector<float> w(static_cast<std::size_t>(size), 1.0f);
    if (window == FFTWindow::BlackmanHarris) {
        // Periodic form (DFT-even): the spectrum of a bin-centred sine is exact.
        const double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
        for (int n = 0; n < size; ++n) {
            const double x = 2.0 * std::numbers::pi * n / size;
            w[static_cast<std::size_t>(n)] =
                static_cast<float>(a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x));
        }
    }
    return w;
}

SpectrumAnalyzer::~SpectrumAnalyzer() { Release(); }

void SpectrumAnalyzer::Release() {
    std::lock_guard lock(FftwPlannerMutex());
    if (m_Plan) fftwf_destroy_plan(static_cast<fftwf_plan>(m_Plan));
    if (m_In) fftwf_free(m_In);
    if (m_Out) fftwf_free(m_Out);
    m_Plan = nullptr;
    m_In = nullptr;
    m_Out = nullptr;
    m_Bins = 0;
}

void SpectrumAnalyzer::Prepare(int bins, FFTWindow window) {
    if (bins != m_Bins) {
        // Release takes the planner mutex itself and std::mutex is not recursive, so this call
        // must come before the lock below.
        Release();
        const int n = 2 * bins;
        std::lock_guard lock(FftwPlannerMutex());
        m_In = fftwf_alloc_real(static_cast<std::size_t>(n));
        auto* out = fftwf_alloc_complex(static_cast<std::size_t>(bins) + 1);
        m_Out = out;
        // ESTIMATE: no timing runs at start-up, and the plan never overwrites
        // the input while planning.
        m_Plan = fftwf_plan_dft_r2c_1d(n, m_In, out, FFTW_ESTIMATE);
        NK_ASSERT(m_Plan, "FFTW could not plan a real transform");
        m_Bins = bins;
        // Forces the block below to rebuild the coefficients for the new size even when the window
        // kind is unchanged.
        m_Window.clear();
    }
    if (m_Window.empty() || window != m_WindowKind) {
        m_Window = MakeWindow(window, 2 * bins);
        m_WindowKind = window;
        double sum = 0;
        for (float w : m_Window) sum += w;
        // With 64 bins and a rectangular window the sum is 128 and the scale 1/64; a bin-centred
        // sine of amplitude 1 has magnitude 64 there, so it reads 1.
        m_Scale = static_cast<float>(2.0 / sum);
    }
}

void SpectrumAnalyzer::Compute(std::span<const float> samples, std::span<float> bins, FFTWindow window) {
    const int n = static_cast<int>(bins.size());
    NK_ASSERT(IsValidBinCount(n), "spectrum bin count must be a power of two from 64 to 8192");
    NK_ASSERT(samples.size() == 2 * bins.size(), "a spectrum of N bins needs 2N samples");
    Prepare(n, window);
    for (std::size_t i = 0; i < samples.size(); ++i) m_In[i] = samples[i] * m_Window[i];
    fftwf_execute(static_cast<fftwf_plan>(m_Plan));
    const auto* out = static_cast<const fftwf_complex*>(m_Out);
    // The transform yields n + 1 values; the last, at exactly half the sample rate, is left out.
    for (int k = 0; k < n; ++k) {
        const float re = out[k][0], im = out[k][1];
        bins[static_cast<std::size_t>(k)] = std::sqrt(re * re + im * im) * m_Scale;
    }
}

}  // namespace engine
