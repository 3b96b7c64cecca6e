// The voice component driven by played notes: the computer keyboard and a
// MIDI take, through the same drive rule as the voice, from the first fixed
// step after the note, and a change of input that counts at once.
#include <gtest/gtest.h>

#include "engine/midi/MidiInput.h"
#include "game/GameRules.h"
#include "game/voice/NoteInputs.h"
#include "tests/game/voice/VoiceFixture.h"

namespace {

namespace ks = KartGame::KartSystems;
using ks::NoteInputMode;

class PlayedNoteTest : public voice_test::VoiceFixture {
protected:
    engine::Dropdown* inputChoice = nullptr;
    ks::NoteInputs* notes = nullptr;

    void BuildWithChoice(NoteInputMode mode, bool microphone = false) {
        voice_test::VoiceOptions options;
        options.microphone = microphone;
        options.extra = [this, mode](engine::Scene& s, ks::KeyboardInput& v) {
            inputChoice = &s.CreateObject("noteinputselector").AddComponent<engine::Dropdown>();
            inputChoice->options = {"Microphone", "MIDI keyboard", "Computer keyboard"};
            inputChoice->SetValueWithoutNotify(static_cast<int>(mode));
            v.noteinputselector = inputChoice;
        };
        Build(options);
        notes = &engine.AddSystem<ks::NoteInputs>(engine);
        Step();  // Start
    }
    engine::ScriptedInput& keys() {
        return static_cast<engine::ScriptedInput&>(engine.GetSystem<engine::Input>().backend());
    }
    // What the first fixed step of the next frame sees: the frame's polls
    // (Input, then the note sources) and nothing of the components yet.
    void PollOnly() {
        engine.GetSystem<engine::Input>().BeginFrame();
        notes->BeginFrame();
    }
};

TEST_F(PlayedNoteTest, AKeyDrivesFromTheFirstFixedStepAndTheLastKeyPressedCounts) {
    BuildWithChoice(NoteInputMode::ComputerKeyboard);
    Step();  // the voice hands the keys to the piano
    voice->forwardnote = 1;  // C on the staff
    keys().PressKey(engine::Key::A);  // C4
    PollOnly();
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    keys().PressKey(engine::Key::D);  // E4, pressed last: it is the note heard
    PollOnly();
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    keys().ReleaseKey(engine::Key::D);
    PollOnly();
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    keys().ReleaseKey(engine::Key::A);
    PollOnly();
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    // The octave does not matter by default: X, then K plays C6.
    keys().PressKey(engine::Key::X);
    keys().PressKey(engine::Key::K);
    PollOnly();
    EXPECT_EQ(notes->piano().Sounding(), 84);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    // Reverse as with the voice: the down arrow while nothing matches.
    keys().ReleaseKey(engine::Key::K);
    voice_test::SetDownArrow(engine, true);
    PollOnly();
    EXPECT_EQ(voice->Acceleration(), -1.0f);
}

TEST_F(PlayedNoteTest, APlayedNoteReachesWhatListensToThePitchChecks) {
    // The staff's mark and the note statistics listen to the voice's checks.
    BuildWithChoice(NoteInputMode::ComputerKeyboard);
    Step();
    voice->forwardnote = 1;  // C on the staff
    int heard = 0, right = 0;
    auto listener = voice->onPitchChecked.AddListener([&](const ks::NoteMatch& m) {
        ++heard;
        if (m.forward) ++right;
    });
    keys().PressKey(engine::Key::D);  // E4: heard, not right
    Step();
    EXPECT_GT(heard, 0);
    EXPECT_EQ(right, 0);
    keys().ReleaseKey(engine::Key::D);
    keys().PressKey(engine::Key::A);  // C4
    Step();
    EXPECT_GT(right, 0);
}

TEST_F(PlayedNoteTest, TheSteeringLevelTurnsToThePlayedSide) {
    BuildWithChoice(NoteInputMode::ComputerKeyboard);
    level->SetValue(ks::kSteeringLevel);
    Step();
    voice->forwardnote = 6;  // go F
    voice->leftnote = 8;     // left G
    voice->rightnote = 4;    // right Eb
    const struct {
        engine::Key key;
        float acceleration, steering;
    } cases[] = {
        {engine::Key::F, 1.0f, 0.0f},
        {engine::Key::G, 0.5f, -0.75f},
        {engine::Key::E, 0.5f, 0.75f},
        {engine::Key::A, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        keys().PressKey(c.key);
        Step();
        EXPECT_EQ(voice->Acceleration(), c.acceleration) << static_cast<int>(c.key);
        EXPECT_EQ(voice->Steering(), c.steering) << static_cast<int>(c.key);
        keys().ReleaseKey(c.key);
    }
}

// Both ways of listening: the precise one also checks between two of the
// classic 0.2 s checks, and none of its checks may take the drive back either.
class InputChangeTest : public PlayedNoteTest, public ::testing::WithParamInterface<ks::ListeningMode> {};

TEST_P(InputChangeTest, AChangeOfInputCountsAtOnceAndTheVoiceNoLongerDrives) {
    BuildWithChoice(NoteInputMode::Microphone, /*microphone=*/true);
    voice->listening = GetParam();
    StepSeconds(3.5);  // past the first drill, which would change the note
    for (int hz = 250; hz <= 275; ++hz) voice->forwardvalues.push_back(static_cast<float>(hz));  // about C
    voice->forwardnote = 1;
    SingAndSettle(261.63f, 0.5f, 0.5);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    // The keyboard chosen mid-race, nothing held: the kart stops at once,
    // and the voice's next pitch checks do not take the drive back.
    inputChoice->SetValue(static_cast<int>(NoteInputMode::ComputerKeyboard));
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    StepSeconds(0.5);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    keys().PressKey(engine::Key::A);
    Step();
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    // Back to the microphone: the piano lets its keys go, the voice drives again.
    inputChoice->SetValue(static_cast<int>(NoteInputMode::Microphone));
    StepSeconds(0.5);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    EXPECT_EQ(notes->piano().Sounding(), std::nullopt);
    EXPECT_FALSE(engine.GetSystem<engine::Input>().backend().noteKeysClaimed());
}

INSTANTIATE_TEST_SUITE_P(Listening, InputChangeTest,
                         ::testing::Values(ks::ListeningMode::Classic, ks::ListeningMode::Precise));

TEST_F(PlayedNoteTest, AMidiTakeDrivesThroughTheSameRule) {
    engine::MidiTake take;
    // C4 from 0.1 s, D4 struck over it at 0.5 s (D counts), C4 alone again at 0.8 s.
    take.messages = {{0.1, {0x90, 60, 100}, 3}, {0.5, {0x90, 62, 100}, 3}, {0.8, {0x80, 62, 0}, 3}};
    engine.AddSystem<engine::MidiInput>(engine, std::make_unique<engine::MidiFilePort>(take, "take.mid"));
    BuildWithChoice(NoteInputMode::MidiKeyboard);
    voice->forwardnote = 1;
    const struct {
        double until;
        float acceleration;
    } steps[] = {{0.3, 1.0f}, {0.6, 0.0f}, {0.9, 1.0f}};
    for (const auto& s : steps) {
        while (engine.time().timeAsDouble() < s.until - 1e-9) Step();
        EXPECT_EQ(voice->Acceleration(), s.acceleration) << s.until;
    }
    // The computer keyboard hears nothing of the take.
    inputChoice->SetValue(static_cast<int>(NoteInputMode::ComputerKeyboard));
    EXPECT_EQ(voice->Acceleration(), 0.0f);
}

}  // namespace
