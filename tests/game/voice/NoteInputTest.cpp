// Played notes: which sets a held note matches, and the computer keyboard's piano.
#include <gtest/gtest.h>

#include "game/voice/NoteInput.h"
#include "game/voice/PianoKeys.h"

namespace ks = KartGame::KartSystems;

namespace {

constexpr int C4 = 60, Cs4 = 61, D4 = 62, E4 = 64, F4 = 65, G4 = 67, C5 = 72, C3 = 48;

TEST(HeldNoteMatch, NoteNamesInAnyOctaveAndPitchesInTheExactOne) {
    // Forward C; on the steering staff left D, right Bb (as numbers 3 and 11).
    ks::HeldNoteTargets ordinary{1, 0, 0, C4, {}, {}};
    ks::HeldNoteTargets steering{6, 8, 4, F4, G4, 63};  // go F4, left G4, right Eb4
    struct Case {
        const char* what;
        std::optional<int> held;
        ks::HeldNoteTargets targets;
        ks::OctaveRule rule;
        ks::NoteMatch expected;
    };
    const Case cases[] = {
        {"the written C", C4, ordinary, ks::OctaveRule::AnyOctave, {true, false, false}},
        {"C an octave up, any octave", C5, ordinary, ks::OctaveRule::AnyOctave, {true, false, false}},
        {"C an octave down, any octave", C3, ordinary, ks::OctaveRule::AnyOctave, {true, false, false}},
        {"C an octave up, exact octave", C5, ordinary, ks::OctaveRule::ExactOctave, {false, false, false}},
        {"the written C, exact octave", C4, ordinary, ks::OctaveRule::ExactOctave, {true, false, false}},
        {"C sharp is not C", Cs4, ordinary, ks::OctaveRule::AnyOctave, {false, false, false}},
        {"nothing held", std::nullopt, ordinary, ks::OctaveRule::AnyOctave, {false, false, false}},
        {"go note", F4, steering, ks::OctaveRule::AnyOctave, {true, false, false}},
        {"left note", G4, steering, ks::OctaveRule::ExactOctave, {false, true, false}},
        {"right note an octave down, any octave", 51, steering, ks::OctaveRule::AnyOctave, {false, false, true}},
        {"right note an octave down, exact octave", 51, steering, ks::OctaveRule::ExactOctave, {false, false, false}},
        // A staff nobody can read asks for no octave: the names decide.
        {"exact octave, no pitch read", C5, {1, 0, 0, {}, {}, {}}, ks::OctaveRule::ExactOctave, {true, false, false}},
        {"no note chosen yet", C4, {0, 0, 0, {}, {}, {}}, ks::OctaveRule::AnyOctave, {false, false, false}},
    };
    for (const Case& c : cases) {
        const ks::NoteMatch m = ks::MatchHeldNote(c.held, c.targets, c.rule);
        EXPECT_EQ(m.forward, c.expected.forward) << c.what;
        EXPECT_EQ(m.left, c.expected.left) << c.what;
        EXPECT_EQ(m.right, c.expected.right) << c.what;
    }
}

TEST(NoteInputMode, NamesAndIndices) {
    for (int i = 0; i < ks::kNoteInputModeCount; ++i) {
        const auto mode = static_cast<ks::NoteInputMode>(i);
        EXPECT_EQ(ks::ParseNoteInputMode(ks::NoteInputModeName(mode)), mode);
        EXPECT_EQ(ks::NoteInputModeOfIndex(i), mode);
    }
    EXPECT_EQ(ks::ParseNoteInputMode("Keyboard"), std::nullopt);
    // A stored index from elsewhere (or a later version) is the default, the microphone.
    EXPECT_EQ(ks::NoteInputModeOfIndex(3), ks::NoteInputMode::Microphone);
    EXPECT_EQ(ks::NoteInputModeOfIndex(-1), ks::NoteInputMode::Microphone);
}

TEST(PianoKeys, TheRowsPlayAChromaticOctaveFromMiddleC) {
    ks::PianoKeys piano;
    // A W S E D F T G Y H U J K: C4 up by semitones to C5.
    for (std::size_t i = 0; i < ks::kPianoKeys.size(); ++i) {
        EXPECT_EQ(piano.PitchOf(i), C4 + static_cast<int>(i)) << ks::kPianoKeys[i].label;
        EXPECT_EQ(ks::kPianoKeys[i].black, (std::string_view("WETYU").find(ks::kPianoKeys[i].label) !=
                                            std::string_view::npos))
            << ks::kPianoKeys[i].label;
    }
}

TEST(PianoKeys, TheKeyPressedLastSoundsUntilReleased) {
    ks::PianoKeys piano;
    EXPECT_EQ(piano.Sounding(), std::nullopt);
    piano.Press(0);  // A: C4
    piano.Press(4);  // D: E4
    EXPECT_EQ(piano.Sounding(), E4);
    EXPECT_EQ(piano.LitKey(), 4u);
    piano.Press(0);  // still held: no new strike, E stays the latest
    EXPECT_EQ(piano.Sounding(), E4);
    piano.Release(4);
    EXPECT_EQ(piano.Sounding(), C4);  // the key still held sounds again
    piano.Release(0);
    EXPECT_EQ(piano.Sounding(), std::nullopt);
    piano.Press(2);
    piano.ReleaseAll();
    EXPECT_EQ(piano.Sounding(), std::nullopt);
}

TEST(PianoKeys, OctaveShiftsStopAtTheEndsAndLeaveHeldKeysAlone) {
    ks::PianoKeys piano;
    piano.Press(2);  // S: D4
    piano.OctaveUp();
    EXPECT_EQ(piano.Sounding(), D4);  // a held key keeps the pitch it went down with
    piano.Release(2);
    piano.Press(2);
    EXPECT_EQ(piano.Sounding(), D4 + 12);
    for (int i = 0; i < 10; ++i) piano.OctaveUp();
    EXPECT_EQ(piano.octave(), ks::PianoKeys::kHighestOctave);
    EXPECT_EQ(piano.PitchOf(12), 12 * (ks::PianoKeys::kHighestOctave + 2));  // K: C8, still a MIDI note
    for (int i = 0; i < 10; ++i) piano.OctaveDown();
    EXPECT_EQ(piano.octave(), ks::PianoKeys::kLowestOctave);
    EXPECT_EQ(piano.PitchOf(0), 24);  // C1
}

}  // namespace
