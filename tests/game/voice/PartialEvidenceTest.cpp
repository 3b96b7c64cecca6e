#include "game/voice/PartialEvidence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/voice/PreciseCheck.h"
#include "tests/support/WhiteNoise.h"

namespace KartGame::KartSystems {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 2048;
constexpr std::size_t kHop = 800;  // a check every 1/60 s

using Noise = testing_support::WhiteNoise;

// A tone of three partials (1, 1/2, 1/3) at `hz`, from `amplitude` falling
// `dbPerSecond`, for `seconds`; `noise` (amplitude of white noise) throughout.
std::vector<float> Tone(double hz, float amplitude, double dbPerSecond, double seconds, float noise,
                        std::uint64_t seed = 7) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    Noise white{seed};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double a = amplitude * std::pow(10.0, -dbPerSecond * t / 20.0);
        double s = 0;
        for (int k = 1; k <= 3; ++k) s += a / k * std::sin(2.0 * 3.14159265358979 * k * hz * t);
        x[i] = static_cast<float>(s) + noise * white.Next();
    }
    return x;
}

// The held reading after every check over `x`, as the game checks it.
std::vector<float> HeldThrough(const std::vector<float>& x, bool continuation) {
    PreciseCheck check(continuation);
    std::vector<float> held;
    for (std::size_t end = kBlock; end <= x.size(); end += kHop)
        held.push_back(check.Check(std::span<const float>(x).subspan(end - kBlock, kBlock), kRate));
    return held;
}

// How many checks held a note.
std::size_t HeldChecks(const std::vector<float>& held) {
    return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), [](float hz) { return hz > 0; }));
}

TEST(PartialEvidence, AToneStandsAtItsOwnPitchOnlyAndNoiseNowhere) {
    // A4 in white noise 10 dB above it: no period to find, but three clear partials.
    const auto buried = Tone(440.0, 0.005f, 0, 0.05, 0.02f);
    const std::span<const float> block = std::span<const float>(buried).first(kBlock);
    PartialEvidence evidence;
    EXPECT_TRUE(evidence.Stands(block, 440.0f, kRate)) << evidence.ProminenceDb(block, 440.0f, kRate) << " dB";
    EXPECT_TRUE(evidence.Stands(block, 446.0f, kRate)) << "a vibrato's 25 cents off is the same bins";
    for (float other : {392.0f, 415.3f, 466.2f, 493.9f, 587.3f})
        EXPECT_FALSE(evidence.Stands(block, other, kRate)) << other << " Hz";
    const auto noiseOnly = Tone(440.0, 0.0f, 0, 0.5, 0.02f, 11);
    for (std::size_t end = kBlock; end <= noiseOnly.size(); end += kHop)
        for (float hz : {130.8f, 261.6f, 440.0f, 1046.5f})
            EXPECT_FALSE(evidence.Stands(std::span<const float>(noiseOnly).subspan(end - kBlock, kBlock), hz, kRate))
                << "noise alone at " << hz << " Hz";
    EXPECT_FALSE(evidence.Stands(std::vector<float>(kBlock, 0.0f), 440.0f, kRate)) << "silence";
    std::vector<float> broken(block.begin(), block.end());
    broken[100] = std::nanf("");
    EXPECT_FALSE(evidence.Stands(broken, 440.0f, kRate)) << "a NaN from a broken input";
    EXPECT_EQ(evidence.ProminenceDb(std::vector<float>(1000, 0.1f), 440.0f, kRate), 0.0f) << "no spectrum of that size";
    EXPECT_EQ(evidence.ProminenceDb(block, 30000.0f, kRate), 0.0f) << "over the spectrum's top";
}

TEST(PartialEvidence, AFadingPluckInNoiseIsHeldLongerThanByItsPeriodAlone) {
    // A C6 from -30 dBFS falling 50 dB a second, in noise about 10 dB under
    // its first second: the period is lost well before the note is.
    const auto pluck = Tone(1046.5, 0.03f, 50, 1.2, 0.012f);
    const auto with = HeldThrough(pluck, true);
    const auto without = HeldThrough(pluck, false);
    ASSERT_GT(HeldChecks(without), 0u) << "the note starts as before";
    EXPECT_GE(HeldChecks(with), HeldChecks(without) + 10) << "at least a sixth of a second longer";
    for (float hz : with) {
        if (hz > 0) { EXPECT_NEAR(CentsBetween(1046.5f, hz), 0.0f, 20.0f); }
    }
}

TEST(PartialEvidence, SilenceOrNoiseAfterANoteLetsItGoAsSoonAsBefore) {
    struct After {
        std::string name;
        float noise;  // white noise amplitude, throughout
    };
    const std::vector<After> cases = {{"silence", 0.0f}, {"faint noise", 0.001f}, {"noise 20 dB under", 0.02f}};
    for (const After& c : cases) {
        // A steady A4 for 0.5 s, then nothing but the noise.
        auto x = Tone(440.0, 0.2f, 0, 1.0, c.noise);
        const auto clean = Tone(440.0, 0.2f, 0, 1.0, 0.0f);
        for (std::size_t i = kRate / 2; i < x.size(); ++i) x[i] -= clean[i];
        const auto with = HeldThrough(x, true);
        const auto without = HeldThrough(x, false);
        ASSERT_GT(HeldChecks(without), 0u) << c.name;
        EXPECT_EQ(HeldChecks(with), HeldChecks(without)) << c.name;
        EXPECT_EQ(with.back(), 0.0f) << c.name;
    }
}

TEST(PartialEvidence, TheContinuationNeverBringsAnotherNote) {
    // A4 held, then a B4 buried in noise the detector cannot hear: the
    // evidence is asked about A4 only, finds nothing, and B4 never comes.
    auto x = Tone(440.0, 0.1f, 0, 0.4, 0.0f);
    const auto buried = Tone(493.9, 0.002f, 0, 0.8, 0.02f, 3);
    x.insert(x.end(), buried.begin(), buried.end());
    const auto held = HeldThrough(x, true);
    ASSERT_GT(HeldChecks(held), 0u);
    for (float hz : held) {
        if (hz > 0) { EXPECT_NEAR(CentsBetween(440.0f, hz), 0.0f, 20.0f); }
    }
    EXPECT_EQ(held.back(), 0.0f);
    // Nothing held: the buried note alone starts nothing.
    for (float hz : HeldThrough(buried, true)) EXPECT_EQ(hz, 0.0f);
}

}  // namespace
}  // namespace KartGame::KartSystems
