#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/input/Input.h"
#include "game/scenes/MenuPages.h"
#include "game/ui/Preferences.h"
#include "game/voice/KeyboardInput.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::KartSystems::KeyboardInput;
namespace keys = PreferenceKeys;

class MenuPagesTest : public testing_support::SceneFixture {
protected:
    testing_support::TempFolder temp;
    std::filesystem::path file = temp / "preferences.json";
    engine::PreferenceStore* store = nullptr;
    engine::ScriptedInput* input = nullptr;
    game::MenuControls menu;
    KeyboardInput* voice = nullptr;
    std::array<engine::GameObject*, 5> staff{};
    int countdowns = 0;

    void SetUp() override {
        store = &engine.AddSystem<engine::PreferenceStore>(file);
        auto backend = std::make_unique<engine::ScriptedInput>();
        input = backend.get();
        engine.AddSystem<engine::Input>(std::move(backend));
    }
    Preferences prefs() { return Preferences(*store); }

    // The menu with the staff objects and the voice component, the voice
    // built before the menu or after it (so it starts first or last).
    void Build(engine::Scene& scene, bool voiceFirst) {
        auto addVoice = [&] { voice = &scene.CreateObject("Kart").AddComponent<KeyboardInput>(); };
        if (voiceFirst) addVoice();
        game::MenuLinks links;
        const char* names[] = {"trebleclef", "bassclef", "directiontrebleclef", "directionbassclef", "tuningpanel"};
        for (std::size_t i = 0; i < 5; ++i) {
            staff[i] = &scene.CreateObject(names[i]);
            staff[i]->transform().SetPosition({0, 10, 0});
        }
        links.trebleclef = staff[0], links.bassclef = staff[1];
        links.directiontrebleclef = staff[2], links.directionbassclef = staff[3];
        links.tuningpanel = staff[4];
        links.startCountdown = [this] { ++countdowns; };
        menu = game::BuildMenu(scene, links);
        if (!voiceFirst) addVoice();
        game::LinkVoiceControls(menu, *voice);
    }
    // A fresh start of the game on what is on the disk.
    void StartGame(bool voiceFirst = true) {
        engine.UnloadScene();
        *store = engine::PreferenceStore(file);
        engine.RegisterScene("SampleScene", [this, voiceFirst](engine::Scene& s) { Build(s, voiceFirst); });
        ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
        Step();
    }
    float Height(std::size_t i) const { return staff[i]->transform().position().y; }
    std::vector<std::string> TuningWarnings() const {
        std::vector<std::string> out;
        for (const auto& w : log.texts(engine::LogLevel::Warning))
            if (w.find("tuning") != std::string::npos) out.push_back(w);
        return out;
    }
};

TEST_F(MenuPagesTest, TheVoiceSeesTheRestoredSettingsWhicheverStartsFirst) {
    struct Case {
        const char* stored;
        int tuningnumber;
        std::size_t warnings;
    };
    const Case cases[] = {{"440", 0, 0}, {"445", 5, 0}, {"four forty", 0, 1}};
    for (bool voiceFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "voice first " << voiceFirst << ", stored " << c.stored);
            std::filesystem::remove(file);
            *store = engine::PreferenceStore(file);
            prefs().Set(keys::tuningvalue, c.stored);
            prefs().Set(keys::newnotefrequency, "2,5");
            prefs().Set(keys::notea, true);
            prefs().Set(keys::optionvalue, 6);      // the custom level
            prefs().Set(keys::optionvaluetwo, 1);   // bass
            prefs().Set(keys::optionvaluethree, 10);
            log.Clear();
            StartGame(voiceFirst);
            EXPECT_EQ(voice->tuningnumber, c.tuningnumber);
            EXPECT_EQ(TuningWarnings().size(), c.warnings);
            EXPECT_FLOAT_EQ(voice->customPeriod(), 2.5f);
            // The same controls: the page is hidden, the values are there.
            EXPECT_FALSE(menu.settingsPage->activeInHierarchy());
            ASSERT_EQ(voice->A, menu.notes[9]);
            EXPECT_TRUE(voice->A->isOn());
            EXPECT_FALSE(voice->C->isOn());
            EXPECT_EQ(voice->levelselector->value(), 6);
            EXPECT_EQ(voice->clefdropdown->value(), 1);
            EXPECT_EQ(voice->dropdown->value(), 10);
        }
    }
}

TEST_F(MenuPagesTest, EachDropdownIsKeptUnderItsOwnKeyAcrossAStart) {
    StartGame();
    menu.levelselector->SetValue(3);
    menu.clefdropdown->SetValue(1);
    menu.transposition->SetValue(7);
    menu.lapsdropdown->SetValue(2);
    const engine::PreferenceStore disk(file);
    EXPECT_EQ(disk.GetInt("optionvalue", -1), 3);
    EXPECT_EQ(disk.GetInt("optionvaluetwo", -1), 1);
    EXPECT_EQ(disk.GetInt("optionvaluethree", -1), 7);
    EXPECT_EQ(disk.GetInt("optionvaluefour", -1), 2);
    StartGame();
    EXPECT_EQ(menu.levelselector->value(), 3);
    EXPECT_EQ(menu.clefdropdown->value(), 1);
    EXPECT_EQ(menu.transposition->value(), 7);
    EXPECT_EQ(menu.lapsdropdown->value(), 2);
    // Option i of the laps dropdown means i + 1 laps, and its text says so.
    EXPECT_EQ(menu.lapsdropdown->options[2], "3 laps");
    EXPECT_EQ(menu.levelselector->options.size(), 8u);  // the seven levels and the weak notes
    EXPECT_EQ(menu.transposition->options.size(), 12u);
}

TEST_F(MenuPagesTest, TheSteeringLevelOnTheBassStaffShowsOnlyItsStaffAndTheTunerByPreference) {
    for (bool tuner : {true, false}) {
        SCOPED_TRACE(tuner);
        prefs().Set(keys::optionvalue, 5);
        prefs().Set(keys::optionvaluetwo, 1);
        prefs().Set(keys::tunerenabled, tuner);
        StartGame();
        EXPECT_EQ(menu.tunerenabled->isOn(), tuner);
        menu.resume->Click();
        EXPECT_EQ(countdowns, 1);
        EXPECT_FLOAT_EQ(Height(0), 10);
        EXPECT_FLOAT_EQ(Height(1), 10);
        EXPECT_FLOAT_EQ(Height(2), 10);
        EXPECT_FLOAT_EQ(Height(3), 1);
        EXPECT_FLOAT_EQ(Height(4), tuner ? 1.8f : 11.0f);
        countdowns = 0;
    }
}

TEST_F(MenuPagesTest, TheMenuButtonPausesAndThePageButtonsSwitchPages) {
    StartGame();
    EXPECT_TRUE(menu.mainPage->activeSelf());
    menu.openSettings->Click();
    EXPECT_TRUE(menu.settingsPage->activeSelf());
    EXPECT_FALSE(menu.mainPage->activeSelf());
    menu.backToMain->Click();
    EXPECT_TRUE(menu.mainPage->activeSelf());

    input->Tap(engine::InputButton::Menu);
    Step();
    EXPECT_FALSE(menu.menuCanvas->gameObject().activeSelf());
    EXPECT_EQ(countdowns, 1);
    input->Tap(engine::InputButton::Menu);
    Step();
    EXPECT_TRUE(menu.menuCanvas->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0f);
    menu.resume->Click();
    EXPECT_EQ(countdowns, 1);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

// Before the first race the page offers Play and the race's options; once the
// race has begun the same page is the pause menu: Resume, Restart, no options.
TEST_F(MenuPagesTest, TheFirstPageIsTheStartMenuBeforeTheRaceAndThePauseMenuAfter) {
    StartGame();
    engine::Transform* optionsRow = menu.levelselector->gameObject().transform().parent();
    ASSERT_NE(optionsRow, nullptr);
    engine::GameObject* options = &optionsRow->gameObject();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(menu.resume->label, "Play");
    EXPECT_FALSE(menu.restart->gameObject().activeInHierarchy()) << "nothing to restart before a race";
    EXPECT_TRUE(menu.levelselector->gameObject().activeInHierarchy());

    input->Tap(engine::InputButton::Menu);
    Step();
    input->Tap(engine::InputButton::Menu);
    Step();
    ASSERT_TRUE(menu.metaGame->menuShown());
    EXPECT_EQ(menu.resume->label, "Resume");
    EXPECT_TRUE(menu.restart->gameObject().activeInHierarchy());
    EXPECT_TRUE(menu.openSettings->gameObject().activeInHierarchy());
    EXPECT_TRUE(menu.quit->gameObject().activeInHierarchy());
    EXPECT_FALSE(options->activeInHierarchy()) << "the race's options belong to the start menu";
}

// The Menu button on the settings page goes back to the first page; only there does it close the menu.
TEST_F(MenuPagesTest, TheMenuButtonOnTheSettingsPageGoesBackOnePage) {
    StartGame();
    menu.openSettings->Click();
    input->Tap(engine::InputButton::Menu);
    Step();
    EXPECT_TRUE(menu.mainPage->activeSelf());
    EXPECT_TRUE(menu.metaGame->menuShown());
    EXPECT_EQ(countdowns, 0);
    input->Tap(engine::InputButton::Menu);
    Step();
    EXPECT_FALSE(menu.metaGame->menuShown());
    EXPECT_EQ(countdowns, 1);
}

// The custom level starts with no note ticked: the start menu says so until one is.
TEST_F(MenuPagesTest, TheEmptyCustomLevelIsNamedOnTheStartMenuUntilANoteIsTicked) {
    StartGame();
    auto noticeShown = [&] {
        for (const auto& object : engine.activeScene()->objects())
            if (object->name() == "Empty Custom Level") return object->activeInHierarchy();
        ADD_FAILURE() << "no notice object";
        return false;
    };
    EXPECT_FALSE(noticeShown()) << "level 0 has its notes";
    menu.levelselector->SetValue(KartGame::KartSystems::kCustomLevel);
    Step();
    EXPECT_TRUE(noticeShown());
    menu.notes[4]->SetIsOn(true);
    Step();
    EXPECT_FALSE(noticeShown());
}

TEST_F(MenuPagesTest, ANameSubmittedOnTheSettingsPageIsShownOnTheNextStart) {
    prefs().Set(keys::LapsCompleted, 7);
    StartGame();
    EXPECT_TRUE(menu.settings->namepicker->activeSelf());
    menu.displayname->SetText("Alex");
    menu.settings->submitdisplayname->Click();
    EXPECT_EQ(menu.displaydname->text, "Alex: 7");
    StartGame();
    EXPECT_FALSE(menu.settings->namepicker->activeSelf());
    EXPECT_EQ(menu.displaydname->text, "Alex: 7");
    EXPECT_FALSE(menu.displaydname->richText) << "a name is the player's text, never markup";
}

}  // namespace
