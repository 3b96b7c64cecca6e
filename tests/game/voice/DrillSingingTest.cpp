// The whole road of one drilled note: the drill writes a note at 3 s, the
// synthesized singer sings into the microphone, the pitch check accepts the
// note that must sound and no other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "tests/support/SceneFixture.h"

using KartGame::KartSystems::KeyboardInput;

namespace {

class DrillSingingTest : public testing_support::SceneFixture {
protected:
    std::shared_ptr<engine::SynthSinger> singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Pure(), 5);
    std::shared_ptr<engine::ScriptedRandom> draws = std::make_shared<engine::ScriptedRandom>();
    KeyboardInput* voice = nullptr;
    engine::Dropdown* levels = nullptr;
    engine::Dropdown* transposition = nullptr;
    engine::InputField* reference = nullptr;

    void Build(int level, int j, const char* referenceText) {
        auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        audio.microphone().UseCaptureSource(singer);
        engine.random().UseScript(draws);
        Load([&](engine::Scene& s) {
            auto dropdown = [&s](const char* name, int options, int value) {
                auto& d = s.CreateObject(name).AddComponent<engine::Dropdown>();
                for (int i = 0; i < options; ++i) d.options.push_back(std::to_string(i));
                d.SetValueWithoutNotify(value);
                return &d;
            };
            auto& kart = s.CreateObject("Kart");
            kart.AddComponent<engine::AudioSource>();
            voice = &kart.AddComponent<KeyboardInput>();
            levels = voice->levelselector = dropdown("levelselector", 7, level);
            voice->clefdropdown = dropdown("clefdropdown", 2, 0);
            transposition = voice->dropdown = dropdown("dropdown", 12, j);
            reference = &s.CreateObject("tuning").AddComponent<engine::InputField>();
            reference->SetTextWithoutNotify(referenceText);
            voice->tuning = reference;
            auto& period = s.CreateObject("newnotefrequency").AddComponent<engine::InputField>();
            period.SetTextWithoutNotify("4");
            voice->newnotefrequency = &period;
            voice->notehead = &s.CreateObject("notehead");
            voice->sharpsign = &s.CreateObject("sharpsign");
            voice->flatsign = &s.CreateObject("flatsign");
            voice->masterMixer = &audio.mixer();
        });
    }
    // Sings for a while and reports whether the kart was driving at the end.
    float Sing(float hz, double seconds = 0.6) {
        singer->Hold(hz, 0.5f);
        StepSeconds(seconds);
        return voice->Acceleration();
    }
    bool Logged(const std::string& line) {
        auto texts = log.texts();
        return std::find(texts.begin(), texts.end(), line) != texts.end();
    }
};

TEST_F(DrillSingingTest, TheWrittenNoteDrivesTheKartAtConcertPitch) {
    Build(0, 0, "440");
    draws->Push(3);  // F
    EXPECT_EQ(Sing(349.23f, 2.5), 0.0f);  // before the first tick nothing is accepted
    StepSeconds(0.6);
    EXPECT_TRUE(Logged("Forward values set for F"));
    EXPECT_EQ(voice->notehead->transform().position().y, 2.65f);
    EXPECT_EQ(Sing(349.23f), 1.0f);
    EXPECT_TRUE(Logged("Note is in tune!"));
    EXPECT_EQ(Sing(392.0f), 0.0f);  // G is not F (an A would be: F also takes 215-225, where 440 Hz folds)
}

TEST_F(DrillSingingTest, TranspositionMakesTheSoundingNoteLieAbove) {
    Build(0, 2, "440");  // a written F sounds as G
    draws->Push(3);
    StepSeconds(3.2);
    EXPECT_TRUE(Logged("Forward values set for G"));
    EXPECT_EQ(voice->notehead->transform().position().y, 2.65f);  // the staff still shows F
    EXPECT_EQ(Sing(392.0f), 1.0f);
    EXPECT_EQ(Sing(349.23f), 0.0f);
}

TEST_F(DrillSingingTest, AHighReferencePitchShiftsTheAcceptedSet) {
    // A = 452 Hz: the sounding C lies 12 Hz above its 440 Hz place, beyond
    // the catalogue's band of C, and the tuner still calls it in tune.
    Build(2, 0, "452");
    draws->Push(0);  // C
    StepSeconds(3.2);
    ASSERT_EQ(voice->tuningnumber, 12);
    EXPECT_EQ(voice->intunevalue, 262);
    EXPECT_EQ(Sing(275.0f), 1.0f);
    EXPECT_TRUE(Logged("Note is in tune!"));
    EXPECT_EQ(Sing(251.0f), 0.0f);  // C at 440 Hz would take this; at 452 it is too flat
}

}  // namespace
