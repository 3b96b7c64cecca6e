#include "engine/audio/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/support/PitchCorpus.h"
#include "tests/support/WhiteNoise.h"

using engine::PitchDetector;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;

double Cents(double heard, double truth) { return 1200.0 * std::log2(heard / truth); }

// The block of `samples` that ends at sample `end`.
std::span<const float> BlockEndingAt(const std::vector<float>& samples, std::size_t end) {
    return std::span<const float>(samples).subspan(end - kBlock, kBlock);
}

std::vector<float> Harmonics(double hz, const std::vector<float>& amplitudes, float peak, int n = kBlock,
                             int rate = kRate) {
    std::vector<float> s(static_cast<std::size_t>(n));
    float sum = 0;
    for (float a : amplitudes) sum += a;
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
            v += amplitudes[k] * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k + 1) * i / rate + 0.7 * k);
        s[static_cast<std::size_t>(i)] = static_cast<float>(peak * v / sum);
    }
    return s;
}

// A pure tone on every note from C3 to C6, at a loud and a quiet level, is
// heard within 5 cents.
TEST(PitchDetector, PureTonesFromC3ToC6AreWithinFiveCents) {
    PitchDetector detector;
    for (int note = corpus::kLowestNote; note <= corpus::kHighestNote; ++note)
        for (float db : {-6.0f, -30.0f}) {
            const double hz = corpus::NoteHz(note);
            const auto tone = Harmonics(hz, {1.0f}, corpus::AmplitudeOfDb(db));
            const auto heard = detector.Detect(tone, kRate);
            ASSERT_TRUE(heard.voiced()) << hz << " Hz at " << db << " dB";
            EXPECT_NEAR(Cents(heard.hz, hz), 0.0, 5.0) << hz << " Hz at " << db << " dB";
            EXPECT_GT(heard.confidence, 0.95f) << hz;
        }
}

// Tones whose strongest harmonic is the third or the fifth, or whose
// fundamental is weak beside the second, are heard at the fundamental: the
// strongest spectrum peak would name a fifth, a third or an octave above.
TEST(PitchDetector, StrongUpperHarmonicsAreHeardAtTheFundamental) {
    struct Case {
        const char* what;
        std::vector<float> harmonics;
    };
    const std::vector<Case> cases = {
        {"third twice the fundamental", {0.5f, 0.0f, 1.0f}},
        {"clarinet: odd harmonics, third strongest", {0.45f, 0.03f, 1.0f, 0.04f, 0.5f, 0.03f, 0.3f}},
        {"fifth strongest", {0.3f, 0.45f, 0.6f, 0.8f, 1.0f, 0.6f, 0.35f}},
        {"third and fifth both above the fundamental", {0.3f, 0.2f, 0.9f, 0.2f, 1.0f}},
        {"second four times the fundamental", {0.25f, 1.0f, 0.3f}},
    };
    PitchDetector detector;
    for (const Case& c : cases)
        for (double hz : {130.81, 196.0, 261.63, 440.0, 698.46, 1046.5}) {
            const auto heard = detector.Detect(Harmonics(hz, c.harmonics, 0.3f), kRate);
            ASSERT_TRUE(heard.voiced()) << c.what << " at " << hz;
            EXPECT_NEAR(Cents(heard.hz, hz), 0.0, 10.0) << c.what << " at " << hz << " heard " << heard.hz;
        }
}

// Voice-like tones with vibrato, from the corpus, are heard within the
// vibrato's depth of the note in every block after the attack.
TEST(PitchDetector, VoicesWithVibratoStayOnTheirNote) {
    PitchDetector detector;
    for (const corpus::Instrument& instrument : corpus::Instruments()) {
        if (instrument.name.rfind("voice", 0) != 0) continue;
        for (int note : {-21, -9, 0, 3, 15}) {
            const double hz = corpus::NoteHz(note);
            const auto sung = corpus::Play(instrument, hz, -18.0f, 1.0, kRate);
            for (std::size_t end = kRate / 5; end <= sung.size(); end += kRate / 5) {
                const auto heard = detector.Detect(BlockEndingAt(sung, end), kRate);
                ASSERT_TRUE(heard.voiced()) << instrument.name << " " << hz;
                EXPECT_LT(std::fabs(Cents(heard.hz, hz)), instrument.voice.vibratoCents + 10.0)
                    << instrument.name << " " << hz << " heard " << heard.hz;
            }
        }
    }
}

// Silence, noise and a click have no pitch.
TEST(PitchDetector, SilenceAndNoiseAreUnvoiced) {
    PitchDetector detector;
    std::vector<float> block(kBlock, 0.0f);
    EXPECT_FALSE(detector.Detect(block, kRate).voiced()) << "silence";

    testing_support::WhiteNoise noise{0x1234567};
    auto white = [&] { return noise.Next(); };
    for (float level : {0.5f, 0.05f}) {
        for (float& s : block) s = level * white();
        EXPECT_FALSE(detector.Detect(block, kRate).voiced()) << "white noise " << level;
    }
    // Low-passed (rumbling) noise: strongly self-similar at short lags, but periodic at none.
    for (float smoothing : {0.3f, 0.05f}) {
        float low = 0;
        for (float& s : block) s = low += smoothing * (0.3f * white() - low);
        EXPECT_FALSE(detector.Detect(block, kRate).voiced()) << "low-passed noise " << smoothing;
    }
    std::fill(block.begin(), block.end(), 0.0f);
    block[1000] = 0.9f;
    EXPECT_FALSE(detector.Detect(block, kRate).voiced()) << "a click";
    // A tone below the level gate (-70 dBFS) is not a note either.
    EXPECT_FALSE(detector.Detect(Harmonics(440.0, {1.0f}, 0.0003f), kRate).voiced());
}

// An offset under the tone (a headset's DC, the slow swell a plucked string
// or a room leaves below its notes) must not hide the pitch: it matches
// itself at every lag, and read as it comes no lag would ever cross zero.
TEST(PitchDetector, AnOffsetUnderTheToneIsNoObstacle) {
    PitchDetector detector;
    for (float offset : {0.02f, 0.2f, -0.5f})
        for (double hz : {130.81, 261.63, 880.0}) {
            auto tone = Harmonics(hz, {1.0f, 0.6f, 0.3f}, 0.1f);
            for (float& s : tone) s += offset;
            const auto heard = detector.Detect(tone, kRate);
            ASSERT_TRUE(heard.voiced()) << hz << " Hz over " << offset;
            EXPECT_NEAR(Cents(heard.hz, hz), 0.0, 5.0) << hz << " Hz over " << offset;
        }
    // An offset alone is still silence.
    EXPECT_FALSE(detector.Detect(std::vector<float>(kBlock, 0.3f), kRate).voiced());
}

// Other block sizes and sample rates: the lags follow the rate, and a rate
// too low to hold any pitch in range gives no pitch rather than a wrong one.
TEST(PitchDetector, FollowsTheSampleRateAndBlockSize) {
    PitchDetector detector;
    struct Case {
        int rate;
        int block;
        double hz;
    };
    for (const Case c : {Case{44100, 2048, 261.63}, Case{16000, 1024, 196.0}, Case{8000, 512, 329.63},
                         Case{96000, 4096, 130.81}, Case{48000, 2048, 1046.5}}) {
        const auto heard = detector.Detect(Harmonics(c.hz, {0.6f, 0.3f, 1.0f}, 0.3f, c.block, c.rate), c.rate);
        ASSERT_TRUE(heard.voiced()) << c.rate;
        EXPECT_NEAR(Cents(heard.hz, c.hz), 0.0, 5.0) << c.rate;
    }
    std::vector<float> slow(64, 0.5f);
    for (std::size_t i = 0; i < slow.size(); i += 2) slow[i] = -0.5f;
    EXPECT_FALSE(detector.Detect(slow, 4).voiced());
}

// The normalised difference function is what the header says: 1 at lag 0
// and at the period of a pure periodic block, about -1 half a period away.
TEST(PitchDetector, TheDifferenceFunctionIsNormalised) {
    PitchDetector detector;
    const double hz = 480.0;  // a period of exactly 100 samples
    ASSERT_TRUE(detector.Detect(Harmonics(hz, {1.0f}, 0.5f), kRate).voiced());
    const auto nsdf = detector.nsdf();
    ASSERT_GT(nsdf.size(), 200u);
    EXPECT_NEAR(nsdf[0], 1.0f, 1e-4f);
    EXPECT_NEAR(nsdf[100], 1.0f, 1e-3f);
    EXPECT_NEAR(nsdf[50], -1.0f, 1e-3f);
    EXPECT_NEAR(nsdf[200], 1.0f, 1e-3f);
}

}  // namespace
