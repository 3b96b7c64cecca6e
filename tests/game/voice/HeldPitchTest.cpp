#include "game/voice/HeldPitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace KartGame::KartSystems {
namespace {

constexpr engine::PitchEstimate kUnvoiced{};
engine::PitchEstimate Heard(float hz, float clarity = 0.97f) { return {hz, clarity}; }

// A run of checks and what is held after each one.
struct Case {
    std::string name;
    std::vector<engine::PitchEstimate> checks;
    std::vector<float> held;
};

TEST(HeldPitch, HoldsWhatTheChecksAgreeOn) {
    const std::vector<Case> cases = {
        {"a note is taken at the second agreeing check", {Heard(440), Heard(441)}, {0, 441}},
        {"a lone frame of another pitch is never taken",
         {Heard(440), Heard(440), Heard(494), Heard(440)},
         {0, 440, 440, 440}},
        {"a new note replaces the old after two agreeing checks",
         {Heard(440), Heard(440), Heard(494), Heard(495)},
         {0, 440, 440, 495}},
        {"within the note the reading follows at once (vibrato)",
         {Heard(440), Heard(440), Heard(452), Heard(463), Heard(449)},
         {0, 440, 452, 463, 449}},
        {"one unvoiced check keeps the note; two let it go",
         {Heard(440), Heard(440), kUnvoiced, Heard(440), kUnvoiced, kUnvoiced},
         {0, 440, 440, 440, 440, 0}},
        {"an unvoiced check between two readings is no agreement",
         {Heard(440), kUnvoiced, Heard(440)},
         {0, 0, 0}},
        {"two checks that disagree take nothing", {Heard(440), Heard(330), Heard(262)}, {0, 0, 0}},
        {"an octave jump needs four sure checks",
         {Heard(220), Heard(220), Heard(440), Heard(440), Heard(440), Heard(440)},
         {0, 220, 220, 220, 220, 440}},
        {"a twelfth (the third harmonic) likewise",
         {Heard(220), Heard(220), Heard(660), Heard(660), Heard(660), Heard(660)},
         {0, 220, 220, 220, 220, 660}},
        {"an unsure octave reading never counts towards leaving the note",
         {Heard(220), Heard(220), Heard(440, 0.85f), Heard(440), Heard(440), Heard(440, 0.85f), Heard(440)},
         {0, 220, 220, 220, 220, 220, 220}},
        {"a sub-octave (a period doubled) is held off too",
         {Heard(440), Heard(440), Heard(220), Heard(220), Heard(440)},
         {0, 440, 440, 440, 440}},
        {"no pitch at all is no pitch", {Heard(0), Heard(-3)}, {0, 0}},
    };
    for (const Case& c : cases) {
        HeldPitch held;
        std::vector<float> got;
        for (const auto& check : c.checks) got.push_back(held.Feed(check));
        EXPECT_EQ(got, c.held) << c.name;
    }
}

TEST(HeldPitch, ConfidenceIsThatOfTheHeldReadingAndResetForgets) {
    HeldPitch held;
    held.Feed(Heard(440, 0.95f));
    EXPECT_EQ(held.confidence(), 0.0f) << "nothing held yet";
    held.Feed(Heard(440, 0.93f));
    EXPECT_EQ(held.confidence(), 0.93f);
    held.Feed(Heard(500, 0.99f));
    EXPECT_EQ(held.confidence(), 0.93f) << "a pending candidate is not the held pitch";
    held.Reset();
    EXPECT_EQ(held.hz(), 0.0f);
    EXPECT_EQ(held.Feed(Heard(440)), 0.0f) << "after a reset a note needs its confirmation again";
}

}  // namespace
}  // namespace KartGame::KartSystems

namespace KartGame::KartSystems {
namespace {

// A 2048-sample block of a 220 Hz tone at 48 kHz whose amplitude after
// sample `cut` is `after` (1 is unchanged).
std::vector<float> ToneCutAt(std::size_t cut, float after) {
    std::vector<float> block(2048);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = (i < cut ? 0.3f : 0.3f * after) * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / 48000.0f);
    return block;
}

TEST(HeldPitch, AFadedEndIsTakenForTheNotesEnd) {
    struct FadeCase {
        const char* name;
        std::vector<float> block;
        bool faded;
    };
    const std::vector<FadeCase> cases = {
        {"a steady tone", ToneCutAt(2048, 1.0f), false},
        {"silent for the last 10 ms", ToneCutAt(2048 - 480, 0.0f), true},
        {"silent for only the last 5 ms", ToneCutAt(2048 - 240, 0.0f), false},
        {"20 dB down for the last 10 ms", ToneCutAt(2048 - 480, 0.1f), true},
        {"6 dB down (a decaying string)", ToneCutAt(2048 - 480, 0.5f), false},
        {"a tone that starts in the last 10 ms", [] {
             auto b = ToneCutAt(0, 1.0f);
             std::fill(b.begin(), b.end() - 480, 0.0f);
             return b;
         }(), false},
        {"silence", std::vector<float>(2048, 0.0f), false},
    };
    for (const FadeCase& c : cases) EXPECT_EQ(FadedAtEnd(c.block, 480), c.faded) << c.name;
    EXPECT_FALSE(FadedAtEnd(ToneCutAt(100, 0.0f), 0)) << "no tail to judge";
}

}  // namespace
}  // namespace KartGame::KartSystems
