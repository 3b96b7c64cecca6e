#pragma once
// Magnitude spectrum of a block of samples, on FFTW.
//
// N bins cover 0 Hz to half the sample rate, so the transform spans 2N
// samples; bin k is centred on k * rate / (2N) Hz. The window is applied over
// those 2N samples.
//
// Magnitude scale: |X[k]| * 2 / sum(window), so that a sine of amplitude A
// whose frequency sits on a bin centre reads A in that bin (a full-scale sine
// peaks at 1.0; halfway between two bin centres the Blackman-Harris peak dips
// to about 0.91 A, 0.83 dB down). Bin 0 of a constant offset c reads 2c. Every magnitude is >= 0.
#include <span>
#include <vector>

namespace engine {

enum class FFTWindow {
    Rectangular,
    // 4-term Blackman-Harris: sidelobes 92 dB down, main lobe +-4 bins wide.
    BlackmanHarris,
};

class SpectrumAnalyzer {
public:
    // Bin counts the analyzer accepts: powers of two from 64 to 8192.
    static constexpr int kMinBins = 64;
    static constexpr int kMaxBins = 8192;
    static bool IsValidBinCount(int bins);

    SpectrumAnalyzer() = default;
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // samples.size() must be 2 * bins.size() and bins.size() valid (asserted).
    // The plan and buffers for a size are made on the first call with that size
    // and reused afterwards: a steady caller allocates nothing.
    void Compute(std::span<const float> samples, std::span<float> bins, FFTWindow window);

    // The window's 2N coefficients for the current size (empty before the first Compute).
    std::span<const float> window() const { return m_Window; }

private:
    void Prepare(int bins, FFTWindow window);
    void Release();

    int m_Bins = 0;
    FFTWindow m_WindowKind = FFTWindow::Rectangular;
    std::vector<float> m_Window;
    float m_Scale = 0;
    void* m_Plan = nullptr;  // fftwf_plan
    float* m_In = nullptr;   // 2N reals, FFTW-aligned
    void* m_Out = nullptr;   // N + 1 fftwf_complex
};

// The window function itself, for tests and tools.
std::vector<float> MakeWindow(FFTWindow window, int size);

}  // namespace engine
