// The two ways of listening: precise acceptance within 50 cents in any
// octave, the tuner's read-out, and the listening choice on the voice
// component (through its real audio path, the settings dropdown and the store).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/SaveDropdownValue.h"
#include "game/voice/Listening.h"
#include "game/voice/NoteCatalogue.h"
#include "game/voice/NoteDrills.h"
#include "tests/game/voice/VoiceFixture.h"
#include "tests/support/TempFolder.h"

using namespace KartGame::KartSystems;

namespace {

double Shifted(double hz, double cents) { return hz * std::exp2(cents / 1200.0); }

// With A at 442 Hz, a pitch 49.9 cents either side of the note, in any
// octave, is the note; 50.1 cents is not.
TEST(ListeningRules, PreciseAcceptsWithinFiftyCentsOfTheNoteInAnyOctaveAtThePlayersReference) {
    constexpr int kOffset = 2;  // reference 442 Hz
    struct Case {
        int note;
        double hzAtReference;  // the note in the fourth octave at 442 Hz, worked out by hand
    };
    for (const Case c : {Case{10, 442.0}, Case{1, 442.0 * std::exp2(-9.0 / 12)}, Case{12, 442.0 * std::exp2(2.0 / 12)},
                         Case{7, 442.0 * std::exp2(-3.0 / 12)}})
        for (int octave : {-2, -1, 0, 1, 2}) {
            const double hz = c.hzAtReference * std::exp2(octave);
            SCOPED_TRACE(testing::Message() << "note " << c.note << " at " << hz << " Hz");
            for (double cents : {0.0, 49.9, -49.9})
                EXPECT_TRUE(PreciseAccepts(static_cast<float>(Shifted(hz, cents)), c.note, kOffset)) << cents;
            for (double cents : {50.1, -50.1, 100.0, -600.0})
                EXPECT_FALSE(PreciseAccepts(static_cast<float>(Shifted(hz, cents)), c.note, kOffset)) << cents;
            EXPECT_NEAR(CentsFromNote(static_cast<float>(Shifted(hz, 30.0)), c.note, kOffset), 30.0f, 0.01f);
        }
    // The same 440 Hz is 7.85 cents flat of A at 442, and no other note's.
    EXPECT_NEAR(CentsFromNote(440.0f, 10, kOffset), 1200.0 * std::log2(440.0 / 442.0), 0.01);
    EXPECT_FALSE(PreciseAccepts(440.0f, 11, kOffset));
    EXPECT_FALSE(PreciseAccepts(0.0f, 10, kOffset)) << "no pitch is no note";
    EXPECT_FALSE(PreciseAccepts(440.0f, 0, kOffset)) << "no note accepts nothing";
}

TEST(ListeningRules, TheTunerReadsTheNearestNoteAndItsCents) {
    struct Case {
        double hz;
        int offset;
        const char* text;
    };
    const Case cases[] = {
        {Shifted(440.0, -12), 0, "A4 \u221212\u00a2"},
        {261.6256, 0, "C4 0\u00a2"},
        {Shifted(130.8128, 5.4), 0, "C3 +5\u00a2"},
        {Shifted(1108.731, -49), 0, "C#6 \u221249\u00a2"},  // nearer C#6 than C6
        {Shifted(246.9417, 40), 0, "B3 +40\u00a2"},          // B3 lies below C4: the octave turns at C
        {440.0, 2, "A4 \u22128\u00a2"},                     // -7.85 cents at 442
        {65.40639, 0, "C2 0\u00a2"},
        {0.0, 0, "\u2013"},
    };
    for (const Case& c : cases) EXPECT_EQ(TunerReadout(static_cast<float>(c.hz), c.offset), c.text) << c.hz;
}

TEST(ListeningRules, ModesByNameAndIndex) {
    EXPECT_EQ(ParseListeningMode("classic"), ListeningMode::Classic);
    EXPECT_EQ(ParseListeningMode("precise"), ListeningMode::Precise);
    EXPECT_EQ(ParseListeningMode("Precise"), std::nullopt);
    EXPECT_EQ(ListeningModeName(ListeningMode::Precise), "precise");
    EXPECT_EQ(ListeningModeOfIndex(1), ListeningMode::Precise);
    for (int index : {0, 2, -1}) EXPECT_EQ(ListeningModeOfIndex(index), ListeningMode::Classic) << index;
}

// The steering drill names its three sounding notes for precise listening.
TEST(ListeningRules, TheDrillsNameTheSoundingNotes) {
    DrillInputs in;
    in.level = kSteeringLevel;
    in.transposition = 2;  // written F sounds G
    const std::optional<DrillChange> c = RunSteeringDrill(in);
    ASSERT_TRUE(c && c->steering);
    EXPECT_EQ(c->forwardnote, 8);          // G
    EXPECT_EQ(c->steering->leftnote, 10);  // two semitones up: A
    EXPECT_EQ(c->steering->rightnote, 6);  // two down: F
}

// A clarinet-like C4 (its third harmonic, G5, twice the fundamental): the
// strongest peak names G, the fundamental names C.
engine::SingerVoice Clarinet() {
    engine::SingerVoice v;
    v.harmonics = {0.45f, 0.03f, 1.0f, 0.04f, 0.5f, 0.03f, 0.3f};
    return v;
}

class ListeningVoice : public voice_test::VoiceFixture {
protected:
    engine::Dropdown* listeningDropdown = nullptr;
    engine::Text* readout = nullptr;

    voice_test::VoiceOptions WithListeningControls() {
        // The dropdown's keeper needs a store: one in memory unless the test brought a file.
        if (!engine.FindSystem<engine::PreferenceStore>()) engine.AddSystem<engine::PreferenceStore>();
        voice_test::VoiceOptions o;
        o.singerVoice = Clarinet();
        o.extra = [this](engine::Scene& s, KeyboardInput& input) {
            auto& object = s.CreateObject("listening");
            listeningDropdown = &object.AddComponent<engine::Dropdown>();
            listeningDropdown->options = {"Classic", "Precise"};
            object.AddComponent<SaveDropdownValue>(AddedPreferenceKeys::listening);
            input.listeningselector = listeningDropdown;
            readout = &s.CreateObject("tunerreadout").AddComponent<engine::Text>();
            input.tunerreadout = readout;
        };
        return o;
    }
    // What a drill would leave for note n at the 440 Hz reference.
    void Show(int note) {
        ForwardSelection s = SelectForward(note, LogNames::Sharp, 0);
        voice->forwardvalues = s.forwardvalues;
        voice->minimumvalue = s.minimumvalue;
        voice->maximumvalue = s.maximumvalue;
        voice->intunevalue = s.intunevalue;
        voice->forwardnote = note;
        voice->levelselector = nullptr;  // no drill replaces the note meanwhile
    }
};

TEST_F(ListeningVoice, AToneWhoseThirdHarmonicIsStrongestDrivesOnlyInPreciseMode) {
    Build(WithListeningControls());
    StepSeconds(3.0);  // past the first delay of the pitch check
    Show(1);           // C
    SingAndSettle(261.63f, 0.3f);
    EXPECT_EQ(voice->Acceleration(), 0.0f) << "classic hears " << voice->pitchValue << " Hz";
    EXPECT_NEAR(voice->pitchValue, 784.9, 12.0) << "the strongest peak is G5";

    listeningDropdown->SetValue(1);
    StepSeconds(0.3);
    EXPECT_EQ(voice->listeningMode(), ListeningMode::Precise);
    EXPECT_NEAR(voice->heardPitchValue, 261.63, 261.63 * 0.003);
    EXPECT_GT(voice->heardConfidence, 0.9f);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
    EXPECT_EQ(readout->text, "C4 0\u00a2");
    Show(8);  // G: a classic match, a precise miss
    StepSeconds(0.3);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
}

// Precise listening checks at every frame: the kart answers a sung note and
// its end within a few frames, far inside one classic 0.2 s period, on every
// note of a run (the first as much as the later ones).
TEST_F(ListeningVoice, PreciseListeningAnswersANoteAndItsEndWithinAFewFrames) {
    Build(WithListeningControls());
    listeningDropdown->SetValue(1);
    StepSeconds(3.1);
    Show(10);
    auto framesUntil = [this](float acceleration) {
        for (int frame = 1; frame <= 20; ++frame) {
            Step(1, 0.01);
            if (voice->Acceleration() == acceleration) return frame;
        }
        return 1000;
    };
    for (int round = 0; round < 3; ++round) {
        singer->Hold(440.0f, 0.3f);
        EXPECT_LE(framesUntil(1.0f), 8) << "onset, round " << round;
        StepSeconds(0.3, 0.01);
        EXPECT_EQ(voice->Acceleration(), 1.0f);
        singer->Silence();
        EXPECT_LE(framesUntil(0.0f), 8) << "release, round " << round;
        StepSeconds(0.3, 0.01);
    }
}

TEST_F(ListeningVoice, TheTunerGradesPreciseCentsAgainstTheNotesOwnBands) {
    Build(WithListeningControls());
    listeningDropdown->SetValue(1);
    StepSeconds(3.0);
    Show(10);  // A: centre 440; in tune within 3 Hz of it, slightly sharp to 7 Hz
    struct Case {
        double hz;
        float markerX;
    };
    // 10 cents sharp of A5 is 442.5 Hz at A4: in tune; 25 cents sharp of A3 is 446.4 Hz: slightly sharp;
    // 30 cents flat of A4 is 432.4 Hz: very flat (the A band starts at 425).
    for (const Case c : {Case{Shifted(880.0, 10), 0.25f}, Case{Shifted(220.0, 25), -0.31f},
                         Case{Shifted(440.0, -30), 1.22f}}) {
        SingAndSettle(static_cast<float>(c.hz), 0.2f);
        EXPECT_EQ(voice->Acceleration(), 1.0f) << c.hz;
        EXPECT_EQ(marker->transform().localPosition().x, c.markerX) << c.hz;
    }
}

TEST_F(ListeningVoice, SilenceIsNoNoteAndTheReadoutSaysSo) {
    Build(WithListeningControls());
    listeningDropdown->SetValue(1);
    StepSeconds(3.0);
    Show(10);
    singer->Silence();
    StepSeconds(0.5);
    EXPECT_EQ(voice->heardPitchValue, 0.0f);
    EXPECT_EQ(voice->Acceleration(), 0.0f);
    EXPECT_EQ(readout->text, "\u2013");
    // Classic mode reads out its own heard pitch, before folding: for this
    // A4 the strongest peak, its third harmonic E6 (1320 Hz, 2 cents above E6).
    listeningDropdown->SetValue(0);
    SingAndSettle(440.0f, 0.3f);
    EXPECT_EQ(readout->text.substr(0, 3), "E6 ") << readout->text;
    listeningDropdown->SetValue(1);
    StepSeconds(0.2);
    EXPECT_EQ(readout->text, "A4 0\u00a2");
}

// The choice is stored at once and comes back with the next scene load, and
// with a store read afresh from the disk (the next start of the game).
TEST_F(ListeningVoice, TheChoiceTakesEffectAtOnceAndSurvivesARestart) {
    testing_support::TempFolder folder;
    const auto file = folder.path() / "preferences.json";
    engine.AddSystem<engine::PreferenceStore>(file);
    Build(WithListeningControls());
    Step();
    EXPECT_EQ(voice->listeningMode(), ListeningMode::Classic) << "a fresh install listens the classic way";
    listeningDropdown->SetValue(1);
    EXPECT_EQ(voice->listeningMode(), ListeningMode::Precise);
    EXPECT_EQ(engine::PreferenceStore(file).GetInt("listening", -1), 1);

    ASSERT_TRUE(engine.LoadSceneNow("Test").ok());
    Step(2);
    EXPECT_EQ(listeningDropdown->value(), 1);
    EXPECT_EQ(voice->listeningMode(), ListeningMode::Precise);
    StepSeconds(3.0);
    Show(1);
    SingAndSettle(261.63f, 0.3f);
    EXPECT_EQ(voice->Acceleration(), 1.0f);
}

// Without a dropdown in the scene, the stored choice still decides (what
// `--listen` writes before the scene loads).
TEST_F(ListeningVoice, WithoutADropdownTheStoredChoiceDecides) {
    auto& store = engine.AddSystem<engine::PreferenceStore>();
    store.SetInt("listening", 1);
    Build();
    Step();
    EXPECT_EQ(voice->listeningMode(), ListeningMode::Precise);
}

}  // namespace
