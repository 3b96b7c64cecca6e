// The played notes in the game's own scene: the menu's choice reaches the
// voice and is kept, the piano strip shows the keys and lights the one held,
// and the MIDI line says what there is.
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteInputs.h"
#include "game/voice/PianoStrip.h"
#include "tests/game/scenes/GameFixture.h"

namespace {

namespace ks = KartGame::KartSystems;

class NoteInputScene : public testing_support::GameFixture {
protected:
    void SetUp() override {
        InstallSystems(/*withMicrophone=*/false);
        engine.AddSystem<ks::NoteInputs>(engine);
    }
    engine::Dropdown& inputChoice() { return *game().menu.noteInput.noteinputselector; }
};

TEST_F(NoteInputScene, TheStripShowsWhileTheKeyboardIsChosenAndLightsTheKeyHeld) {
    LoadGame();
    Frames(1);
    TapMenu();  // the strip is part of the race's overlay, hidden under the menu
    const ks::PianoStrip& strip = *game().pianoStrip;
    EXPECT_FALSE(strip.strip->activeSelf());
    EXPECT_FALSE(strip.midiStatus->gameObject().activeSelf());
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::ComputerKeyboard));
    Frames(1);
    ASSERT_TRUE(strip.strip->activeSelf());
    EXPECT_EQ(strip.keys[0]->text, "A\nC4");
    EXPECT_EQ(strip.keys[1]->text, "W\nC#4");
    EXPECT_EQ(strip.keys[12]->text, "K\nC5");
    keys->PressKey(engine::Key::H);  // A4
    Frames(1);
    EXPECT_EQ(strip.keys[9]->color, ks::PianoStrip::kLit);
    EXPECT_EQ(strip.keys[0]->color, ks::PianoStrip::kWhiteKey);
    EXPECT_EQ(strip.keys[1]->color, ks::PianoStrip::kBlackKey);
    keys->ReleaseKey(engine::Key::H);
    keys->PressKey(engine::Key::Z);
    Frames(1);
    EXPECT_EQ(strip.keys[0]->text, "A\nC3");
    EXPECT_EQ(strip.keys[9]->color, ks::PianoStrip::kWhiteKey);
    // The MIDI keyboard: the strip goes, the line says there is no MIDI at all here.
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::MidiKeyboard));
    Frames(1);
    EXPECT_FALSE(strip.strip->activeSelf());
    ASSERT_TRUE(strip.midiStatus->gameObject().activeSelf());
    EXPECT_EQ(strip.midiStatus->text, "no MIDI system");
}

TEST_F(NoteInputScene, TheMissingMicrophoneIsNotShownToAPlayerWhoPlaysTheNotes) {
    LoadGame();
    Frames(2);
    engine::Text& status = *game().hud.microphonestatus;
    ASSERT_TRUE(status.gameObject().activeSelf());  // this run has no microphone
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::ComputerKeyboard));
    Frames(1);
    EXPECT_FALSE(status.gameObject().activeSelf());
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::Microphone));
    Frames(1);
    EXPECT_TRUE(status.gameObject().activeSelf());
}

TEST_F(NoteInputScene, TheChoiceReachesTheVoiceAndIsKeptAcrossARestart) {
    LoadGame();
    Frames(1);
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::ComputerKeyboard));
    game().menu.noteInput.octaveselector->SetValue(1);
    EXPECT_EQ(game().kart.voice->noteInputMode(), ks::NoteInputMode::ComputerKeyboard);
    EXPECT_EQ(game().kart.voice->octaveRule(), ks::OctaveRule::ExactOctave);
    const auto& store = engine.GetSystem<engine::PreferenceStore>();
    EXPECT_EQ(store.GetInt(AddedPreferenceKeys::noteInput.key, -1), 2);
    EXPECT_EQ(store.GetInt(AddedPreferenceKeys::exactOctave.key, -1), 1);
    LoadGame();
    Frames(1);
    EXPECT_EQ(game().kart.voice->noteInputMode(), ks::NoteInputMode::ComputerKeyboard);
    EXPECT_EQ(game().kart.voice->octaveRule(), ks::OctaveRule::ExactOctave);
}

// The exact octave reads the octave off the staff as a player does: on the
// bass staff at concert pitch, the written note sounds where it is written.
TEST_F(NoteInputScene, TheExactOctaveIsTheOctaveOnTheStaff) {
    LoadGame();
    Frames(1);
    inputChoice().SetValue(static_cast<int>(ks::NoteInputMode::ComputerKeyboard));
    game().menu.noteInput.octaveselector->SetValue(1);
    game().menu.levelselector->SetValue(0);
    TapMenu();  // close the menu: the race and its drills begin
    Seconds(3.5);
    const ks::StaffReading shown = ks::ReadStaff(game().kart.voice->staffview);
    ASSERT_EQ(shown.kind, ks::StaffReading::Kind::Note);
    const ks::PianoKeys& piano = engine.GetSystem<ks::NoteInputs>().piano();
    // Shift the piano so that the written octave lies on its keys, then play
    // the note there and an octave away.
    const int octave = shown.forward / 12 - 1;
    for (int o = piano.octave(); o > octave; --o) {
        keys->PressKey(engine::Key::Z);
        Frames(1);
        keys->ReleaseKey(engine::Key::Z);
        Frames(1);
    }
    for (int o = piano.octave(); o < octave; ++o) {
        keys->PressKey(engine::Key::X);
        Frames(1);
        keys->ReleaseKey(engine::Key::X);
        Frames(1);
    }
    ASSERT_EQ(piano.octave(), octave);
    const engine::Key key = ks::kPianoKeys[static_cast<std::size_t>(shown.forward % 12)].key;
    keys->PressKey(key);
    Frames(1);
    EXPECT_EQ(game().kart.voice->Acceleration(), 1.0f) << shown.written.Name();
    keys->ReleaseKey(key);
    keys->PressKey(engine::Key::X);
    Frames(1);
    keys->ReleaseKey(engine::Key::X);
    keys->PressKey(key);
    Frames(1);
    EXPECT_EQ(game().kart.voice->Acceleration(), 0.0f) << "an octave up";
    game().menu.noteInput.octaveselector->SetValue(0);
    EXPECT_EQ(game().kart.voice->Acceleration(), 1.0f) << "any octave";
}

}  // namespace
