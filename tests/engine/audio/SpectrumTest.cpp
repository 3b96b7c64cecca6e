/*
 * Checks the spectrum analyzer against signals whose spectrum can be worked out by hand. The cases
 * that call Compute pass 2N samples, let it fill N bins through a window, and compare the bins
 * with the amplitude that went in. Reusing one analyzer across sizes and windows makes state left
 * over from an earlier call show up as a wrong reading.
 */
#include "engine/audio/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using engine::FFTWindow;
using engine::SpectrumAnalyzer;

namespace {

// A frequency of k / n cycles per sample makes k whole turns over n samples, the centre of bin k;
// 10.5 / 2048 falls midway between bins 10 and 11.
std::vector<float> Sine(int n, double cyclesPerSample, float amplitude, double phase = 0.3) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * cyclesPerSample * i + phase));
    return s;
}

TEST(Spectrum, BlackmanHarrisCoefficientsAreTheFourTermWindow) {
    auto w = engine::MakeWindow(FFTWindow::BlackmanHarris, 2048);
    ASSERT_EQ(w.size(), 2048u);
    EXPECT_NEAR(w[0], 0.35875 - 0.48829 + 0.14128 - 0.01168, 1e-6);  // 6e-5 at the edge
    EXPECT_NEAR(w[1024], 0.35875 + 0.48829 + 0.14128 + 0.01168, 1e-6);  // 1.0 in the middle
    // The window's period is the full 2048 samples, so index i mirrors 2048 - i; a period of 2047
    // would pair 512 with 1535 and fail here.
    EXPECT_NEAR(w[512], w[1536], 1e-6);
    double sum = 0;
    for (float x : w) sum += x;
    // The cosine terms cancel over a whole period, so the mean is the constant term alone.
    EXPECT_NEAR(sum / 2048, 0.35875, 1e-5);  // coherent gain
}

// A sine on a bin centre reads its amplitude in that bin, at every size and level.
TEST(Spectrum, ABinCentredSineReadsItsAmplitude) {
    SpectrumAnalyzer analyzer;
    struct Case {
        int bins;
        int bin;
        float amplitude;
    };
    for (const Case c : {Case{1024, 19, 1.0f}, Case{1024, 11, 0.3f}, Case{64, 5, 0.5f}, Case{8192, 1000, 0.03f},
                         Case{256, 100, 1.0f}}) {
        auto samples = Sine(2 * c.bins, static_cast<double>(c.bin) / (2 * c.bins), c.amplitude);
        std::vector<float> bins(static_cast<std::size_t>(c.bins));
        analyzer.Compute(samples, bins, FFTWindow::BlackmanHarris);
        const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
        EXPECT_EQ(peak, c.bin) << c.bins;
        EXPECT_NEAR(bins[static_cast<std::size_t>(c.bin)], c.amplitude, c.amplitude * 1e-3) << c.bins;
        // The main lobe is +-4 bins; beyond it the sidelobes are 92 dB down.
        for (int k = 0; k < c.bins; ++k)
            if (std::abs(k - c.bin) > 4) {
                // 1e-4 is -80 dB, while 92 dB down is about 2.5e-5, so rounding has some room.
                ASSERT_LT(bins[static_cast<std::size_t>(k)], c.amplitude * 1e-4) << k;
            }
        for (float b : bins) ASSERT_GE(b, 0.0f);
    }
}

TEST(Spectrum, HalfwayBetweenBinsThePeakDipsByAboutOneDecibel) {
    SpectrumAnalyzer analyzer;
    auto samples = Sine(2048, 10.5 / 2048, 1.0f);
    std::vector<float> bins(1024);
    analyzer.Compute(samples, bins, FFTWindow::BlackmanHarris);
    EXPECT_NEAR(bins[10], bins[11], 1e-3);
    EXPECT_NEAR(bins[10], 0.909f, 0.01f);  // -0.83 dB of scalloping
}

TEST(Spectrum, RectangularWindowAndDcOffset) {
    SpectrumAnalyzer analyzer;
    std::vector<float> samples(128, 0.25f);
    std::vector<float> bins(64);
    analyzer.Compute(samples, bins, FFTWindow::Rectangular);
    // A sine's reading is scaled up for the half of it that lies at the negative frequency; a
    // constant has no such half, so 0.25 reads 0.5.
    EXPECT_NEAR(bins[0], 0.5f, 1e-5);  // a constant c reads 2c in bin 0
    for (int k = 1; k < 64; ++k) EXPECT_NEAR(bins[static_cast<std::size_t>(k)], 0.0f, 1e-5);
    // Switching windows at the same size reuses the plan and gives the other answer.
    analyzer.Compute(samples, bins, FFTWindow::BlackmanHarris);
    EXPECT_NEAR(bins[0], 0.5f, 1e-5);
    // Expected is about 0.5 * (0.48829 / 2) / 0.35875 = 0.34.
    EXPECT_GT(bins[1], 0.1f);  // the window's own shape leaks into bin 1
}

TEST(Spectrum, ChangingSizeGivesTheRightAnswerForEachSize) {
    SpectrumAnalyzer analyzer;
    // 1024 comes back after 128, so returning to an earlier size is covered too.
    for (int bins : {1024, 128, 1024, 4096}) {
        auto samples = Sine(2 * bins, 7.0 / (2 * bins), 1.0f);
        std::vector<float> out(static_cast<std::size_t>(bins));
        analyzer.Compute(samples, out, FFTWindow::BlackmanHarris);
        EXPECT_NEAR(out[7], 1.0f, 1e-3) << bins;
        EXPECT_EQ(analyzer.window().size(), static_cast<std::size_t>(2 * bins));
    }
}

TEST(Spectrum, AcceptsPowersOfTwoFrom64To8192) {
    for (int ok : {64, 128, 1024, 8192}) EXPECT_TRUE(SpectrumAnalyzer::IsValidBinCount(ok)) << ok;
    // 32 and 16384 are powers of two just outside the range; 100, 1000 and 1023 are inside it but
    // not powers of two.
    for (int bad : {0, -1024, 32, 100, 1000, 16384, 1023}) EXPECT_FALSE(SpectrumAnalyzer::IsValidBinCount(bad)) << bad;
}

}  // namespace
