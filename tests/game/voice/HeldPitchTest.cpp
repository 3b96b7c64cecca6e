/*
 * Feeds runs of pitch estimates to HeldPitch and compares what it holds after each one. Most tests
 * use made-up estimates, so that agreement, clarity and level can be varied one at a time; the
 * decay test sends a synthesized tone through the precise detector first. HeldPitch carries state
 * from check to check, so the order of a run matters and each run starts with a new object. The
 * last test covers FadedAtEnd, which judges a raw block of samples and holds no state between
 * calls.
 */
#include "game/voice/HeldPitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace KartGame::KartSystems {
namespace {

// A default estimate, used for a check in which no pitch was found.
constexpr engine::PitchEstimate kUnvoiced{};
// A check at a plain singing level (-26 dBFS) unless told.
engine::PitchEstimate Heard(float hz, float clarity = 0.97f, float rms = 0.05f) { return {hz, clarity, rms}; }
// Under the level a note may start from (-70 dBFS).
engine::PitchEstimate Faint(float hz, float clarity = 0.97f) { return Heard(hz, clarity, 0.0003f); }

// A run of checks and what is held after each one.
struct Case {
    // held[n] is what Feed returns for checks[n]. The lists are compared whole, so they must be
    // equally long.
    std::string name;
    std::vector<engine::PitchEstimate> checks;
    std::vector<float> held;
};

TEST(HeldPitch, HoldsWhatTheChecksAgreeOn) {
    // A change of pitch is judged by its distance from the held note. From 440 Hz, 463 is about 88
    // cents away and is followed at once, while 494 is about 200 cents away and needs a second
    // check that agrees. Octaves and twelfths need four, since a detector can mistake a harmonic
    // or a doubled period for the note. A 0 in a held list means that no note is held.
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
        {"a faint tone never starts a note", {Faint(440), Faint(440), Faint(440)}, {0, 0, 0}},
        {"an unsure tone never starts a note", {Heard(440, 0.6f), Heard(440, 0.6f), Heard(440, 0.6f)}, {0, 0, 0}},
        {"a held note is followed as it fades and blurs",
         {Heard(440), Heard(440), Faint(441), Heard(442, 0.55f), Faint(439, 0.6f)},
         {0, 440, 441, 442, 439}},
        {"a faint or unsure other pitch counts as nothing heard",
         {Heard(440), Heard(440), Faint(330), Heard(330, 0.6f)},
         {0, 440, 440, 0}},
        {"a faint octave cannot count towards leaving the note",
         {Heard(220), Heard(220), Faint(440), Heard(220), Faint(440), Faint(440), Faint(440), Faint(440)},
         {0, 220, 220, 220, 220, 0, 0, 0}},
        {"after a faded note a faint one does not start",
         {Heard(440), Heard(440), kUnvoiced, kUnvoiced, Faint(440), Faint(440)},
         {0, 440, 440, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HeldPitch held;
        std::vector<float> got;
        for (const auto& check : c.checks) got.push_back(held.Feed(check));
        // Exact comparison works because Feed returns one of the readings it was given, not an
        // average of them.
        EXPECT_EQ(got, c.held) << c.name;
    }
}

TEST(HeldPitch, TheHeldNotesEvidenceKeepsItButNeverStartsOrMovesOne) {
    struct Check {
        engine::PitchEstimate heard;
        // Passed as Feed's second argument: whether the held note can still be found in the sound
        // even though the estimate does not show it.
        bool stands;
    };
    struct EvidenceCase {
        std::string name;
        std::vector<Check> checks;
        std::vector<float> held;
    };
    // In the second case the note is lost at the fifth check and not the fourth: the unvoiced
    // check with the note still standing does not count as a miss, so two more are needed after
    // it.
    const std::vector<EvidenceCase> cases = {
        {"unvoiced checks with the note standing keep it",
         {{Heard(440), false}, {Heard(440), false}, {kUnvoiced, true}, {kUnvoiced, true}, {kUnvoiced, true}},
         {0, 440, 440, 440, 440}},
        {"once it stands no more, two checks let it go",
         {{Heard(440), false}, {Heard(440), false}, {kUnvoiced, true}, {kUnvoiced, false}, {kUnvoiced, false}},
         {0, 440, 440, 440, 0}},
        {"a faint other pitch keeps the held note, never takes its place",
         {{Heard(440), false}, {Heard(440), false}, {Faint(494), true}, {Faint(494), true}, {Faint(494), true}},
         {0, 440, 440, 440, 440}},
        {"nothing held: the evidence starts nothing",
         {{kUnvoiced, true}, {Faint(440), true}, {Faint(440), true}},
         {0, 0, 0}},
        {"a clear new note still takes over after two checks",
         {{Heard(440), false}, {Heard(440), false}, {Heard(494), true}, {Heard(495), true}},
         {0, 440, 440, 495}},
    };
    for (const EvidenceCase& c : cases) {
        HeldPitch held;
        std::vector<float> got;
        for (const Check& check : c.checks) got.push_back(held.Feed(check.heard, check.stands));
        EXPECT_EQ(got, c.held) << c.name;
    }
    HeldPitch held;
    EXPECT_FALSE(held.WouldMiss(kUnvoiced)) << "nothing held, nothing to miss";
    // Two readings are needed, because a single one is only a candidate and there would still be
    // nothing to miss.
    held.Feed(Heard(440));
    held.Feed(Heard(440));
    EXPECT_TRUE(held.WouldMiss(kUnvoiced));
    EXPECT_TRUE(held.WouldMiss(Faint(494)));
    EXPECT_FALSE(held.WouldMiss(Faint(441))) << "the held note's own fading";
    EXPECT_FALSE(held.WouldMiss(Heard(494))) << "a clear other note is no miss";
}

TEST(HeldPitch, ConfidenceIsThatOfTheHeldReadingAndResetForgets) {
    HeldPitch held;
    held.Feed(Heard(440, 0.95f));
    EXPECT_EQ(held.confidence(), 0.0f) << "nothing held yet";
    held.Feed(Heard(440, 0.93f));
    // The clarity of the latest reading that was taken, neither the 0.95 of the first one nor a
    // mean of the two.
    EXPECT_EQ(held.confidence(), 0.93f);
    held.Feed(Heard(500, 0.99f));
    EXPECT_EQ(held.confidence(), 0.93f) << "a pending candidate is not the held pitch";
    // Drops the pending 500 Hz candidate together with the held note, so the next reading starts
    // from nothing.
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
    // The phase runs on through the cut and only the amplitude steps. With cut at 2048 the whole
    // block keeps its level; with cut at 0 all of it is scaled by `after`.
    std::vector<float> block(2048);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = (i < cut ? 0.3f : 0.3f * after) * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / 48000.0f);
    return block;
}

// A 220 Hz tone at 48 kHz, from `from` (amplitude) falling 40 dB a second, in
// 2048-sample blocks every 800 samples through the detector precise listening uses.
std::vector<float> HeldThroughDecay(float from) {
    // One detector and one holder serve the whole tone, so the result depends on the blocks being
    // fed in order.
    engine::PitchDetector detector(PreciseDetectorSettings());
    HeldPitch held;
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const float t = static_cast<float>(i) / 48000.0f;
        // 10 to the power -2t is a factor of 0.01 after one second, which is the 40 dB.
        tone[i] = from * std::pow(10.0f, -2.0f * t) * std::sin(2.0f * 3.14159265f * 220.0f * t);
    }
    std::vector<float> heard;
    // `end` is one past the block's last sample. Starting at 2048 keeps the first block inside the
    // tone, and neighbouring blocks share 1248 samples.
    for (std::size_t end = 2048; end <= tone.size(); end += 800)
        heard.push_back(held.Feed(detector.Detect(std::span<const float>(tone).subspan(end - 2048, 2048), 48000)));
    return heard;
}

TEST(HeldPitch, APluckedNoteIsHeldAsItFadesButAFaintOneNeverStarts) {
    // From a -40 dBFS peak (about -45 dBFS RMS) to -85 dBFS over the second:
    // held until it falls under the detector's floor, about 0.9 s in.
    const auto fading = HeldThroughDecay(0.01f);
    std::size_t heldChecks = 0;
    for (float hz : fading) {
        if (hz == 0) continue;
        ++heldChecks;
        // An octave error would be 1200 cents off, so this also rules out a harmonic being held as
        // the string fades.
        EXPECT_NEAR(CentsBetween(220.0f, hz), 0.0f, 10.0f);
    }
    // The loop yields 58 blocks, so at least 43 of them must hold the note.
    EXPECT_GE(heldChecks, fading.size() * 3 / 4) << "the note is kept through most of its decay";
    EXPECT_EQ(fading.back(), 0.0f) << "let go under the floor";

    // The same decay from -70 dBFS: never loud enough to be the player.
    for (float hz : HeldThroughDecay(0.0004f)) EXPECT_EQ(hz, 0.0f);
}

TEST(HeldPitch, AFadedEndIsTakenForTheNotesEnd) {
    struct FadeCase {
        const char* name;
        std::vector<float> block;
        bool faded;
    };
    // The tail judged is 480 samples, 10 ms at 48 kHz. Silence over half of it is not enough, nor
    // is a drop to half the amplitude, about 6 dB; a drop to a tenth, 20 dB, is.
    const std::vector<FadeCase> cases = {
        {"a steady tone", ToneCutAt(2048, 1.0f), false},
        {"silent for the last 10 ms", ToneCutAt(2048 - 480, 0.0f), true},
        {"silent for only the last 5 ms", ToneCutAt(2048 - 240, 0.0f), false},
        {"20 dB down for the last 10 ms", ToneCutAt(2048 - 480, 0.1f), true},
        {"6 dB down (a decaying string)", ToneCutAt(2048 - 480, 0.5f), false},
        {"a tone that starts in the last 10 ms", [] {
             // Cut at 0 with a factor of 1 gives an unbroken tone; silencing all but its last 480
             // samples leaves a note that is just beginning, which must not be taken for one that
             // ends.
             auto b = ToneCutAt(0, 1.0f);
             std::fill(b.begin(), b.end() - 480, 0.0f);
             return b;
         }(), false},
        {"silence", std::vector<float>(2048, 0.0f), false},
    };
    for (const FadeCase& c : cases) EXPECT_EQ(FadedAtEnd(c.block, 480), c.faded) << c.name;
    // The block does go silent after sample 100, so the false answer comes from the tail length of
    // 0 alone.
    EXPECT_FALSE(FadedAtEnd(ToneCutAt(100, 0.0f), 0)) << "no tail to judge";
}

}  // namespace
}  // namespace KartGame::KartSystems
