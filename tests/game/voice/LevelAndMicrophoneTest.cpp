// The microphone of the player's choice, kept by name, and the level meter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/PreferenceStore.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/voice/LevelMeter.h"
#include "game/voice/MicrophoneChoice.h"
#include "tests/game/voice/VoiceFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace ks = KartGame::KartSystems;

TEST(LevelMeter, TheStrongestBinAgainstTheThreshold) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR(ks::LevelOverThresholdDb(std::vector<float>{0.001f, 0.02f, 0.005f}, 0.01f), 20 * std::log10(2.0f), 1e-4);
    EXPECT_NEAR(ks::LevelOverThresholdDb(std::vector<float>{nan, 0.001f}, 0.01f), -20.0f, 1e-4);
    EXPECT_EQ(ks::LevelOverThresholdDb(std::vector<float>(8, 0.0f), 0.01f), -160.0f);
    EXPECT_EQ(ks::LevelOverThresholdDb(std::vector<float>{0.5f}, 0.0f), -160.0f);
}

TEST(LevelMeter, TheBarAndTheMarkOfTheThreshold) {
    // 12 cells of 5 dB from -30 to +30, the mark between -5..0 and 0..+5.
    const struct {
        float db;
        const char* text;
    } cases[] = {
        {-160, "Mic ......|......  silent"}, {-31, "Mic ......|......  -31 dB"}, {-25, "Mic #.....|......  -25 dB"},
        {-0.4f, "Mic #####.|......  -0 dB"}, {0, "Mic ######|......  +0 dB"},  {6, "Mic ######|#.....  +6 dB"},
        {29.9f, "Mic ######|#####.  +30 dB"}, {45, "Mic ######|######  +45 dB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ks::LevelMeterText(c.db), c.text) << c.db;
}

TEST(MicrophoneChoice, TheOptionsKeepTheChosenNameWhetherOrNotItIsThere) {
    const std::vector<std::string> devices{"USB headset", "Built-in"};
    const struct {
        std::string chosen;
        std::vector<std::string> options;
        int index;
    } cases[] = {
        {"", {"Default microphone", "USB headset", "Built-in"}, 0},
        {"Built-in", {"Default microphone", "USB headset", "Built-in"}, 2},
        {"Studio", {"Default microphone", "USB headset", "Built-in", "Studio (not connected)"}, 3},
    };
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(ks::MicrophoneChoice::OptionsFor(devices, c.chosen, index), c.options) << c.chosen;
        EXPECT_EQ(index, c.index) << c.chosen;
    }
    int index = -1;
    EXPECT_EQ(ks::MicrophoneChoice::OptionsFor({}, "Studio", index),
              (std::vector<std::string>{"Default microphone", "Studio (not connected)"}));
    EXPECT_EQ(index, 1);
}

class ChosenMicrophone : public voice_test::VoiceFixture {
protected:
    testing_support::TempFolder folder;
    engine::PreferenceStore* store = nullptr;
    void SetUp() override { store = &engine.AddSystem<engine::PreferenceStore>(folder / "preferences.json"); }
    void Choose(const std::string& name) { store->SetString(AddedPreferenceKeys::microphoneName.key, name); }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& t : log.texts()) n += t == line;
        return n;
    }
};

TEST_F(ChosenMicrophone, AMissingChoiceFallsBackToTheDefaultWithOneLine) {
    Choose("Studio");
    Build();
    StepSeconds(5);  // several looks at the microphone
    EXPECT_TRUE(voice->microphoneAvailable());
    EXPECT_TRUE(audio->microphone().IsRecording());
    EXPECT_EQ(Count("Microphone \"Studio\" is not connected: using the default microphone"), 1);
    // The choice is kept, not replaced by the device that stood in for it.
    EXPECT_EQ(store->GetString(AddedPreferenceKeys::microphoneName.key, ""), "Studio");
    // A level shows once the singer sings: well above the threshold at 0.5.
    SingAndSettle(440, 0.5f, 0.5);
    EXPECT_GT(voice->levelOverThresholdDb, 20.0f);
    singer->Hold(440, 0);
    StepSeconds(0.5);
    EXPECT_EQ(voice->levelOverThresholdDb, -160.0f);
}

TEST_F(ChosenMicrophone, AChangeOfChoiceOpensTheDeviceAtOnceWithoutAWordOfDisconnection) {
    Build();
    StepSeconds(1);
    ASSERT_TRUE(audio->microphone().IsRecording());
    const auto before = audio->microphone().framesCaptured();
    Choose("Synthesized singer");  // the name the fixture's headset gives
    Step(3);
    // A fresh capture, counted from 0 again, on the chosen device.
    EXPECT_TRUE(audio->microphone().IsRecording());
    EXPECT_LT(audio->microphone().framesCaptured(), before);
    EXPECT_TRUE(voice->microphoneAvailable());
    for (const std::string& t : log.texts()) EXPECT_EQ(t.find("No microphone"), std::string::npos) << t;
    EXPECT_EQ(Count("Microphone \"Synthesized singer\" is not connected: using the default microphone"), 0);
}

TEST_F(ChosenMicrophone, TheChosenMicrophoneTakesOverFromTheDefaultWhenItComesBack) {
    Choose("USB headset");
    Build();
    StepSeconds(3);
    ASSERT_TRUE(audio->microphone().IsRecording());
    ASSERT_EQ(Count("Microphone \"USB headset\" is not connected: using the default microphone"), 1);
    const auto before = audio->microphone().framesCaptured();
    headset->Rename("USB headset");
    StepSeconds(2.5);  // one look at the devices at most 2 s away
    // A fresh capture, on the chosen device, said in one line; no word of a missing microphone.
    EXPECT_TRUE(audio->microphone().IsRecording("USB headset"));
    EXPECT_LT(audio->microphone().framesCaptured(), before);
    EXPECT_TRUE(voice->microphoneAvailable());
    EXPECT_EQ(Count("Microphone \"USB headset\" is connected again: using it"), 1);
    StepSeconds(5);  // and it stays there
    EXPECT_EQ(Count("Microphone \"USB headset\" is connected again: using it"), 1);
    EXPECT_EQ(Count("Microphone \"USB headset\" is not connected: using the default microphone"), 1);
    for (const std::string& t : log.texts()) EXPECT_EQ(t.find("No microphone"), std::string::npos) << t;
    // The singer is heard through it.
    SingAndSettle(440, 0.5f, 0.5);
    EXPECT_GT(voice->levelOverThresholdDb, 20.0f);
}

}  // namespace
