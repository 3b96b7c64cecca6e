#pragma once
// The fundamental frequency of a block of samples, from its normalised
// square difference function (the McLeod family of autocorrelation methods).
//
// The strongest spectrum peak of a clarinet or a trumpet is often its third or
// fifth harmonic; the period of the waveform is still the fundamental's. The
// detector looks for the lag at which the block best matches itself:
//
//   n(t) = 2 r(t) / m(t),  r(t) = sum x[j] x[j+t],  m(t) = sum x[j]^2 + x[j+t]^2
//
// over the N - t overlapping samples, so n is 1 for a perfect repeat, 0 for
// no likeness and -1 for an inverted one. r comes from one zero-padded
// real FFT and its inverse (FFTW); m is kept by a running sum.
//
// Choice of lag: every positive lobe of n after the first zero crossing has
// one highest point (a key maximum). The first key maximum that reaches
// `peakShare` of the highest one is the period. That is the guard against
// octave errors: a harmonic's period (a third or a fifth of the true one)
// repeats the waveform only partly and stays well below the full period's
// near-perfect match, while the full period comes before its own multiples.
// The lag is refined by a parabola through the three points around it.
//
// The block's mean is removed first: an offset would match itself at every
// lag and hide every lobe.
//
// A block is voiced when its level (about its mean) reaches `minRms` and the chosen match
// reaches `minClarity`; otherwise it reports no pitch. Noise matches itself
// at no lag, and silence has no level. A caller that follows a note as it
// fades may lower both floors and judge `rms` and `confidence` itself.
//
// Allocation: Prepare allocates; Detect on a prepared size allocates nothing.
#include <span>
#include <vector>

namespace engine {

struct PitchDetectorSettings {
    float minHz = 60.0f;      // lowest pitch reported, Hz (a bass singer's low C is 65 Hz)
    float maxHz = 1600.0f;    // highest pitch reported, Hz (G6; a whistle goes higher)
    float minClarity = 0.8f;  // voicing: the chosen match n(t), 0..1, must reach this
    float peakShare = 0.9f;   // octave guard: share of the best match the first lobe must reach
    float minRms = 0.001f;    // voicing: RMS of the block, full scale 1 (-60 dBFS)
};

struct PitchEstimate {
    float hz = 0;          // fundamental, Hz; 0 when the block is unvoiced
    float confidence = 0;  // n(t) at the chosen lag, 0..1; 0 when unvoiced
    float rms = 0;         // the block's level about its mean, full scale 1; 0 when unvoiced
    bool voiced() const { return hz > 0; }
};

class PitchDetector {
public:
    explicit PitchDetector(PitchDetectorSettings settings = {});
    ~PitchDetector();
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    // Plans the transform and sizes the buffers for blocks of `blockSize`
    // samples (at least 16) at `sampleRate` Hz. Allocates; repeat it only when
    // the size or rate changes (the same size again costs nothing).
    void Prepare(int blockSize, int sampleRate);

    // The pitch of `block`, the latest samples, oldest first. Prepares itself
    // on the first call at a new size (or rate), then allocates nothing.
    PitchEstimate Detect(std::span<const float> block, int sampleRate);

    const PitchDetectorSettings& settings() const { return m_Settings; }
    int blockSize() const { return m_Block; }

    // The normalised square difference n(t) of the last Detect, t = 0 .. the
    // longest lag searched (empty before the first call, or when the block was
    // too quiet to analyse). For tests and plots.
    std::span<const float> nsdf() const { return std::span<const float>(m_Nsdf).first(m_NsdfLength); }

private:
    void Release();

    PitchDetectorSettings m_Settings;
    int m_Block = 0;
    int m_Rate = 0;
    int m_Padded = 0;  // transform length: the block plus the longest lag, zero-padded
    int m_MinLag = 0;
    int m_MaxLag = 0;
    void* m_Forward = nullptr;  // fftwf_plan
    void* m_Inverse = nullptr;  // fftwf_plan
    float* m_Time = nullptr;    // m_Padded reals, FFTW-aligned
    void* m_Freq = nullptr;     // m_Padded / 2 + 1 fftwf_complex
    std::vector<float> m_Nsdf;
    std::vector<int> m_Keys;  // lags of the key maxima of the last Detect
    std::size_t m_NsdfLength = 0;
};

}  // namespace engine
