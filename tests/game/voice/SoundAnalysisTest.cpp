#include "game/voice/SoundAnalysis.h"

#include "engine/audio/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace KartGame::KartSystems;

namespace {

struct FoldCase {
    float pitch;
    float folded;
};

TEST(FoldPitch, FoldsOnceTowardsTheReferenceOctave) {
    const FoldCase cases[] = {
        {0, 0},         {440, 440},    {220, 220},     {110, 440},    {110.5f, 221}, {880, 220},
        {879.5f, 439.75f}, {50, 200},  {2000, 500},    {523.25f, 261.625f}, {130.81f, 261.62f},
        {65.41f, 261.64f}, {1046.5f, 261.625f}, {-3, -12}, {219.99f, 439.98f}, {440.01f, 220.005f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FoldPitch(c.pitch), c.folded) << c.pitch;
}

// dB = 20 log10(rms / ref), never below -160: every level under the floor
// reads -160, not only silence. With ref 0.1, -160 dB is rms 1e-9.
TEST(LevelDb, AnythingBelowTheFloorReadsMinus160) {
    struct Case {
        float rms;
        float db;
    };
    const Case cases[] = {
        {0.1f, 0.0f},     {1.0f, 20.0f},    {0.01f, -20.0f},  {1e-8f, -140.0f}, {2e-9f, -153.9794f},
        {1e-9f, -160.0f}, {5e-10f, -160.0f}, {1e-12f, -160.0f}, {1e-30f, -160.0f}, {0.0f, -160.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(LevelDb(c.rms, 0.1f), c.db, 1e-3f) << c.rms;
    EXPECT_EQ(LevelDb(std::numeric_limits<float>::quiet_NaN(), 0.1f), -160.0f);
}

TEST(RoundHalfToEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfToEven(260.5f), 260);
    EXPECT_EQ(RoundHalfToEven(261.5f), 262);
    EXPECT_EQ(RoundHalfToEven(261.49f), 261);
    EXPECT_EQ(RoundHalfToEven(261.51f), 262);
    EXPECT_EQ(RoundHalfToEven(0.0f), 0);
    EXPECT_EQ(RoundHalfToEven(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundHalfToEven(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace

namespace {

// A spectrum of `bins` zeros with the given (bin, magnitude) entries.
std::vector<float> Spectrum(int bins, std::initializer_list<std::pair<int, float>> values) {
    std::vector<float> s(static_cast<std::size_t>(bins), 0.0f);
    for (auto [i, v] : values) s[static_cast<std::size_t>(i)] = v;
    return s;
}

TEST(AmpComparer, PutsTheLargestFirstAndNaNLast) {
    const AmpComparer cmp;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cmp.Compare(Peak(0.5f, 1), Peak(0.2f, 2)), -1);
    EXPECT_EQ(cmp.Compare(Peak(0.2f, 1), Peak(0.5f, 2)), 1);
    EXPECT_EQ(cmp.Compare(Peak(0.5f, 1), Peak(0.5f, 2)), 0);
    EXPECT_EQ(cmp.Compare(Peak(nan, 1), Peak(-1.0f, 2)), 1);  // NaN below every number
    EXPECT_EQ(cmp.Compare(Peak(-1.0f, 1), Peak(nan, 2)), -1);
    EXPECT_EQ(cmp.Compare(Peak(nan, 1), Peak(nan, 2)), 0);
    std::vector<Peak> peaks = {{0.1f, 0}, {nan, 1}, {0.9f, 2}, {0.4f, 3}};
    std::stable_sort(peaks.begin(), peaks.end(), cmp);
    EXPECT_EQ(peaks[0].index, 2);
    EXPECT_EQ(peaks[1].index, 3);
    EXPECT_EQ(peaks[2].index, 0);
    EXPECT_EQ(peaks[3].index, 1);
}

TEST(ChoosePeakBin, TheStrongestCandidateWinsHoweverManyThereAre) {
    std::vector<Peak> peaks;
    peaks.reserve(64);
    // Three candidates, the strongest the highest: it wins (not the lowest).
    auto three = Spectrum(64, {{10, 0.02f}, {11, 0.05f}, {12, 0.3f}});
    EXPECT_EQ(ChoosePeakBin(three, 0.01f, peaks), 12);
    ASSERT_EQ(peaks.size(), 3u);  // every bin above the threshold is a candidate, in bin order
    EXPECT_EQ(peaks[0].index, 10);
    peaks.clear();
    auto seven = Spectrum(64, {{3, 0.2f}, {4, 0.02f}, {20, 0.6f}, {21, 0.5f}, {22, 0.02f}, {40, 0.59f}, {41, 0.011f}});
    EXPECT_EQ(ChoosePeakBin(seven, 0.01f, peaks), 20);
    EXPECT_EQ(peaks.size(), 7u);
    peaks.clear();
    // Equal amplitudes: the lowest bin.
    EXPECT_EQ(ChoosePeakBin(Spectrum(64, {{30, 0.4f}, {5, 0.4f}}), 0.01f, peaks), 5);
    peaks.clear();
    // Not above the threshold, not above 0, or NaN: no candidate.
    auto none = Spectrum(64, {{2, 0.01f}, {3, -0.5f}, {4, std::numeric_limits<float>::quiet_NaN()}});
    EXPECT_EQ(ChoosePeakBin(none, 0.01f, peaks), -1);
    EXPECT_TRUE(peaks.empty());
    EXPECT_EQ(ChoosePeakBin(Spectrum(64, {{7, 0.5f}}), -1.0f, peaks), 7);  // a negative threshold still needs > 0
}

TEST(ChoosePeakBin, NeverAllocatesOnceCapacityIsReserved) {
    std::vector<Peak> peaks;
    peaks.reserve(1024);
    const Peak* storage = peaks.data();
    std::vector<float> loud(1024, 0.5f);
    for (int i = 0; i < 3; ++i) {
        ChoosePeakBin(loud, 0.01f, peaks);
        peaks.clear();
    }
    EXPECT_EQ(peaks.data(), storage);
}

TEST(RefineBin, MovesTowardsTheStrongerNeighbourAndLeavesTheEndsAlone) {
    auto s = Spectrum(16, {{0, 0.9f}, {1, 0.2f}, {4, 0.5f}, {5, 1.0f}, {6, 0.7f}, {14, 0.3f}, {15, 0.8f}});
    EXPECT_FLOAT_EQ(RefineBin(s, 5), 5 + 0.5f * (0.7f * 0.7f - 0.5f * 0.5f));
    EXPECT_FLOAT_EQ(RefineBin(s, 0), 0.0f);
    EXPECT_FLOAT_EQ(RefineBin(s, 15), 15.0f);
    EXPECT_FLOAT_EQ(RefineBin(Spectrum(16, {{8, 1.0f}}), 8), 8.0f);  // lone bin: no neighbours, no shift
}

// The whole analysis of one block; the chosen bin at either end is used as it is.
TEST(AnalyzeBlock, ConvertsTheChosenBinToHertzAndFolds) {
    std::vector<Peak> peaks;
    peaks.reserve(1024);
    std::vector<float> level(1024, 0.0f);
    auto last = Spectrum(1024, {{1022, 0.2f}, {1023, 0.9f}});
    auto r = AnalyzeBlock(level, last, 0.1f, 0.01f, 48000, peaks);
    EXPECT_FLOAT_EQ(r.pitch, 1023 * 24000.0f / 1024);
    EXPECT_FLOAT_EQ(r.folded, r.pitch * 0.25f);
    EXPECT_TRUE(peaks.empty());
    auto first = Spectrum(1024, {{0, 0.9f}, {1, 0.5f}});
    r = AnalyzeBlock(level, first, 0.1f, 0.01f, 48000, peaks);
    EXPECT_EQ(r.pitch, 0.0f);  // bin 0 is 0 Hz, which folds to 0
    EXPECT_EQ(r.folded, 0.0f);
    EXPECT_EQ(r.db, -160.0f);
    EXPECT_EQ(r.rms, 0.0f);
}

// Quiet tones: with only a handful of bins above the threshold, the lowest of
// them sits on the skirt of the peak, and taking it would read a pure C4 at
// 0.3 as about 404 Hz. The strongest bin reads it right.
TEST(AnalyzeBlock, AQuietToneIsReadFromItsStrongestBin) {
    struct Case {
        float hz, amplitude, lo, hi;
        bool lowestIsWrong;
    };
    for (const Case c : {Case{261.63f, 0.3f, 259, 264, true}, Case{440.0f, 0.1f, 437, 443, true},
                         Case{261.63f, 0.03f, 259, 264, false}}) {
        std::vector<float> block(2048);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = c.amplitude * std::sin(2.0f * 3.14159265f * c.hz * static_cast<float>(i) / 48000.0f + 0.4f);
        std::vector<float> bins(1024);
        engine::SpectrumAnalyzer analyzer;
        analyzer.Compute(block, bins, engine::FFTWindow::BlackmanHarris);
        int above = 0, lowest = -1;
        for (int k = 0; k < 1024; ++k)
            if (bins[static_cast<std::size_t>(k)] > 0.01f) {
                ++above;
                if (lowest < 0) lowest = k;
            }
        EXPECT_LE(above, 5) << c.hz;  // few candidates: the case that went wrong
        std::vector<Peak> peaks;
        peaks.reserve(1024);
        auto r = AnalyzeBlock(std::span<const float>(block).last(1024), bins, 0.1f, 0.01f, 48000, peaks);
        EXPECT_GT(r.pitch, c.lo) << c.hz << " at " << c.amplitude;
        EXPECT_LT(r.pitch, c.hi) << c.hz << " at " << c.amplitude;
        const float fromLowest = BinToHertz(RefineBin(bins, lowest), 48000, 1024);
        if (c.lowestIsWrong) {
            EXPECT_GT(std::fabs(fromLowest - c.hz), 30.0f) << "the lowest candidate would have read " << fromLowest;
        }
    }
}

}  // namespace
