// The game's scene as a player gets it, headless: it opens at the menu
// without a warning; the first close of the menu counts down and "GO!"
// gives the kart control; the real kart laps the real track through the
// checkpoints in order; the records outlive a restart; and without a
// microphone the game says so once and the keys still work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/platform/ScriptedHttpClient.h"
#include "engine/platform/ServicesSettings.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Controls.h"
#include "game/kart/KartMovement.h"
#include "game/track/Checkpoint.h"
#include "game/track/DirectorTrigger.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/ui/PreferenceKeys.h"
#include "game/ui/Preferences.h"
#include "game/ui/settingsmenu.h"
#include "game/voice/KeyboardInput.h"
#include "tests/game/scenes/GameFixture.h"
#include "tests/support/ScriptedKartInput.h"

namespace {

using testing_support::ScriptedKartInput;

class SampleSceneTest : public testing_support::GameFixture {
protected:
    void SetUp() override { InstallSystems(); }

    std::vector<std::string> Complaints() const {
        auto out = log.texts(engine::LogLevel::Warning);
        for (auto& e : log.texts(engine::LogLevel::Error)) out.push_back(e);
        return out;
    }
    // Heights of the five objects the first close lays out.
    std::array<float, 5> StaffHeights() const {
        const game::BuiltStaff& s = game().staff;
        return {s.trebleclef->transform().position().y, s.bassclef->transform().position().y,
                s.directiontrebleclef->transform().position().y, s.directionbassclef->transform().position().y,
                s.tuningpanel->transform().position().y};
    }
    // Closes the menu and runs the countdown up to the first frame of the race.
    void CloseMenuAndCountDown() {
        TapMenu();
        Seconds(game::kGoSeconds + 0.1);
    }
    // The real scene's one-lap race under way, the kart at full throttle from
    // a scripted input while the voice component steers it along the waypoints.
    const game::SampleSceneObjects& StartOneLapAtFullThrottle() {
        const game::SampleSceneObjects& g = LoadGame();
        auto& throttle = g.kart.object().AddComponent<ScriptedKartInput>();
        throttle.acceleration = 1;
        g.kart.built.movement->input = &throttle;
        Frames(2);
        g.menu.lapsdropdown->SetValue(0);  // one lap
        CloseMenuAndCountDown();
        return g;
    }
};

TEST_F(SampleSceneTest, OpensAtTheMenuWithEveryPartLinkedAndNoWarning) {
    const game::SampleSceneObjects& g = LoadGame();
    Frames(30);
    EXPECT_EQ(Complaints(), std::vector<std::string>{});

    EXPECT_TRUE(g.menu.metaGame->menuShown());
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.00001f);
    EXPECT_FALSE(g.hud.canvas->gameObject().activeSelf()) << "the race's read-outs wait behind the menu";
    EXPECT_FALSE(g.kart.racer->IsControlled()) << "the kart waits for the countdown";
    EXPECT_FALSE(g.hud.raceOver->gameObject().activeSelf());
    EXPECT_FALSE(g.countdown.trigger->isRunning());
    EXPECT_FALSE(g.hud.microphonestatus->gameObject().activeSelf()) << "a microphone is there";
    // No services.json and no network in this run: the board says it is off rather than "Fetching...".
    EXPECT_NE(g.menu.highscoreTitle->text.find("off"), std::string::npos) << g.menu.highscoreTitle->text;
    for (engine::Text* place : g.menu.highscoreFields) EXPECT_FALSE(place->gameObject().activeSelf());

    // The voice drives this kart and reads the menu's controls.
    const auto& voice = *g.kart.voice;
    EXPECT_EQ(g.kart.built.movement->input, static_cast<KartGame::KartSystems::IInput*>(g.kart.voice));
    EXPECT_EQ(voice.levelselector, g.menu.levelselector);
    EXPECT_EQ(voice.listeningselector, g.menu.listeningselector);
    EXPECT_EQ(g.menu.listeningselector->options, (std::vector<std::string>{"Classic", "Precise"}));
    EXPECT_EQ(voice.tunerreadout, g.hud.tunerreadout);
    EXPECT_EQ(voice.waypoints.size(), g.track.waypoints.size());
    EXPECT_EQ(voice.notehead, g.staff.notehead);
    // The engine sound plays through a source of its own: the source the voice
    // analyses (the one on its object) carries the microphone only.
    ASSERT_NE(g.kart.presentation.engineSource, nullptr);
    EXPECT_NE(voice.gameObject().GetComponent<engine::AudioSource>(), g.kart.presentation.engineSource);
    EXPECT_NE(&g.kart.presentation.engineSource->gameObject(), &voice.gameObject());

    // The race: every checkpoint in order, the laps dropdown, the start pose on the road.
    const auto& manager = *g.race.trackManager;
    ASSERT_EQ(manager.checkpoints.size(), g.track.checkpoints.size());
    ASSERT_GE(manager.checkpoints.size(), 3u);
    for (std::size_t i = 0; i < manager.checkpoints.size(); ++i) {
        EXPECT_EQ(&manager.checkpoints[i]->gameObject(), g.track.checkpoints[i].trigger);
        EXPECT_EQ(manager.checkpoints[i]->isStartFinishLine, i == 0);
        EXPECT_TRUE(manager.checkpoints[i]->hasResetPose()) << "checkpoint " << i;
    }
    EXPECT_EQ(manager.lapsdropdown, g.menu.lapsdropdown);
    EXPECT_EQ(manager.trackName, "Meadow");
    EXPECT_EQ(manager.NextCheckpointOf(g.kart.racer), manager.checkpoints[0]);
    EXPECT_NEAR(g.kart.object().transform().position().y - g.track.startPosition.y, g.kart.settings.RestHeight(), 0.02f);
    EXPECT_EQ(g.kart.chase->target, &g.kart.object().transform());
}

TEST_F(SampleSceneTest, TheFirstCloseCountsDownAndGoGivesTheKartControl) {
    const game::SampleSceneObjects& g = LoadGame();
    Frames(5);
    TapMenu();
    EXPECT_FALSE(g.menu.metaGame->menuShown());
    EXPECT_TRUE(g.countdown.trigger->isRunning());
    Frames(1);
    EXPECT_TRUE(g.countdown.label->gameObject().activeInHierarchy());
    EXPECT_EQ(g.countdown.label->text, "3");
    EXPECT_TRUE(g.countdown.beep->isPlaying()) << "a beep with the 3";

    // The numbers count down a second apart; the kart waits until "GO!".
    Seconds(1.0);
    EXPECT_EQ(g.countdown.label->text, "2");
    Seconds(1.0);
    EXPECT_EQ(g.countdown.label->text, "1");
    EXPECT_FALSE(g.race.trackManager->IsRaceRunning());
    EXPECT_FALSE(g.kart.racer->IsControlled());
    Seconds(0.9);
    EXPECT_FALSE(g.race.trackManager->IsRaceRunning()) << "2.9 s after the close";
    Seconds(0.2);
    EXPECT_EQ(g.countdown.label->text, "GO!");
    EXPECT_TRUE(g.countdown.goBeep->isPlaying());
    EXPECT_TRUE(g.race.trackManager->IsRaceRunning());
    EXPECT_TRUE(g.kart.racer->IsControlled());
    EXPECT_NEAR(g.race.finishsign->transform().position().y, 10.0f, 1e-4f) << "the banner is up during the race";
    Seconds(game::kGoShownSeconds + 0.1);
    EXPECT_FALSE(g.countdown.label->gameObject().activeSelf()) << "\"GO!\" goes";
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(SampleSceneTest, OpeningAndClosingTheMenuAgainNeitherRestartsTheCountdownNorMovesTheStaff) {
    const game::SampleSceneObjects& g = LoadGame();
    Frames(5);
    TapMenu();
    Seconds(1.5);
    const auto laidOut = StaffHeights();
    EXPECT_NEAR(laidOut[0], 1.16f, 1e-4f) << "the treble staff, as the menu chose";
    const float clock = g.countdown.trigger->clock();

    // A different staff chosen in the paused menu counts only after a restart.
    for (int round = 0; round < 2; ++round) {
        TapMenu();
        EXPECT_TRUE(g.menu.metaGame->menuShown());
        EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0f);
        const float paused = g.countdown.trigger->clock();
        g.menu.clefdropdown->SetValue(1);  // the bass staff
        Frames(10);
        EXPECT_FLOAT_EQ(g.countdown.trigger->clock(), paused) << "paused: the countdown holds";
        TapMenu();
        EXPECT_FALSE(g.menu.metaGame->menuShown());
    }
    EXPECT_EQ(StaffHeights(), laidOut);
    // The same countdown goes on (a new one would have started again from 0).
    EXPECT_GE(g.countdown.trigger->clock(), clock);
    EXPECT_LT(g.countdown.trigger->clock(), clock + 0.1f);
    Seconds(2.0);
    EXPECT_TRUE(g.race.trackManager->IsRaceRunning());

    // After a restart the first close lays out the staff the menu now says.
    TapMenu();
    g.menu.restart->Click();
    Frames(2);
    ASSERT_TRUE(game().menu.metaGame->menuShown());
    EXPECT_EQ(game().menu.clefdropdown->value(), 1);
    TapMenu();
    const auto bass = StaffHeights();
    EXPECT_NEAR(bass[0], 10.0f, 1e-4f) << "treble hidden";
    EXPECT_NEAR(bass[1], 1.0f, 1e-4f) << "bass shown";
}

// The staff's corner lies under the menu's columns: its picture is off while
// the menu is up and back as soon as the menu goes, whichever way it is opened.
TEST_F(SampleSceneTest, TheStaffIsNotDrawnUnderTheMenu) {
    const game::SampleSceneObjects& g = LoadGame();
    Frames(2);
    ASSERT_TRUE(g.menu.metaGame->menuShown());
    EXPECT_FALSE(g.staff.camera->isActiveAndEnabled()) << "at the menu the scene opens with";
    TapMenu();
    EXPECT_TRUE(g.staff.camera->isActiveAndEnabled()) << "racing";
    TapMenu();
    EXPECT_FALSE(g.staff.camera->isActiveAndEnabled()) << "paused";
    g.menu.resume->Click();
    Frames(1);
    EXPECT_TRUE(g.staff.camera->isActiveAndEnabled()) << "closed by the button";
}

// The settings page's progress on the real scene, by the stored count of
// finished races: the plate, the congratulation and the rating prompt.
TEST_F(SampleSceneTest, TheProgressShownFollowsTheFinishedRaceCount) {
    struct Case {
        int races;
        const char* plate;     // nullptr: none
        const char* congrats;  // nullptr: none
        bool rating;
    };
    const Case cases[] = {{0, "lplate", "lplatecongrats", false},  {3, "lplate", nullptr, true},
                          {10, "redpplate", "redpplatecongrats", false}, {11, "redpplate", nullptr, false},
                          {50, "greenpplate", "greenpplatecongrats", false}, {100, nullptr, "unrestrictedcongrats", false},
                          {120, nullptr, nullptr, false}};
    for (const Case& c : cases) {
        Preferences(engine.GetSystem<engine::PreferenceStore>()).Set(PreferenceKeys::LapsCompleted, c.races);
        const game::SampleSceneObjects& g = LoadGame();
        Frames(2);
        const settingsmenu& s = *g.menu.settings;
        const std::pair<const char*, engine::GameObject*> objects[] = {
            {"lplate", s.lplate},
            {"redpplate", s.redpplate},
            {"greenpplate", s.greenpplate},
            {"lplatecongrats", s.lplatecongrats},
            {"redpplatecongrats", s.redpplatecongrats},
            {"greenpplatecongrats", s.greenpplatecongrats},
            {"unrestrictedcongrats", s.unrestrictedcongrats}};
        for (auto [name, object] : objects) {
            const bool wanted = (c.plate && std::string(name) == c.plate) || (c.congrats && std::string(name) == c.congrats);
            EXPECT_EQ(object->activeSelf(), wanted) << name << " after " << c.races << " races";
        }
        EXPECT_EQ(s.androidrating->activeSelf(), c.rating) << c.races << " races";
    }
}

// The tuner read-out under the staff shows only with the tuner, and the voice
// writes the note it hears there.
TEST_F(SampleSceneTest, TheTunerReadoutShowsWithTheTunerPanel) {
    singer->Hold(440, 0.3f);
    for (bool tuner : {false, true}) {
        Preferences(engine.GetSystem<engine::PreferenceStore>()).Set(PreferenceKeys::tunerenabled, tuner);
        const game::SampleSceneObjects& g = LoadGame();
        Frames(2);
        TapMenu();
        Seconds(3.5);  // past the first pitch check
        EXPECT_NEAR(g.staff.tuningpanel->transform().position().y, tuner ? 1.8f : 11.0f, 1e-4f);
        EXPECT_EQ(g.hud.tunerreadout->gameObject().activeInHierarchy(), tuner) << "tuner " << tuner;
        EXPECT_EQ(g.hud.tunerreadout->text.rfind("A4", 0), 0u) << g.hud.tunerreadout->text;
    }
}

// The real kart on the real track, with full throttle from a scripted input
// while the voice component steers it along the waypoints as it does for a
// singer: a one-lap race passes every checkpoint in order, ends, counts the
// finished race and keeps its records over a restart.
TEST_F(SampleSceneTest, TheRealKartLapsTheTrackInCheckpointOrderAndTheRecordsOutliveARestart) {
    const game::SampleSceneObjects& g = StartOneLapAtFullThrottle();
    ASSERT_TRUE(g.race.trackManager->IsRaceRunning());

    const auto& manager = *g.race.trackManager;
    const auto* racer = g.kart.racer;
    std::vector<KartGame::Track::Checkpoint*> passed;
    const KartGame::Track::Checkpoint* next = manager.NextCheckpointOf(racer);
    double seconds = 0;
    float worst = 0;
    while (manager.IsRaceRunning() && seconds < 120) {
        Frames(1);
        seconds += 1.0 / 60;
        const glm::vec3 p = g.kart.object().transform().position();
        const glm::vec3 c = g.track.centreLine.PointAt(g.track.centreLine.ClosestDistance(p));
        worst = std::max(worst, glm::length(glm::vec2(p.x - c.x, p.z - c.z)));
        if (manager.NextCheckpointOf(racer) != next) {
            passed.push_back(const_cast<KartGame::Track::Checkpoint*>(next));
            next = manager.NextCheckpointOf(racer);
        }
    }
    ASSERT_FALSE(manager.IsRaceRunning()) << "the race ended within 2 minutes";
    // The start line starts lap 1, the others follow in order, the start line again ends the lap.
    std::vector<KartGame::Track::Checkpoint*> expected = manager.checkpoints;
    expected.push_back(manager.checkpoints[0]);
    EXPECT_EQ(passed, expected);
    ASSERT_EQ(racer->GetLapTimes().size(), 1u);
    const float lap = racer->GetLapTimes()[0];
    // 604 units at the arcade top speed of 15 units/s is 40 s; the pads help, the start costs.
    EXPECT_GT(lap, 30.0f);
    EXPECT_LT(lap, 50.0f);
    EXPECT_LT(worst, 12 * 0.5f + 2) << "the kart stayed between the walls";
    RecordProperty("lap_seconds", std::to_string(lap));
    RecordProperty("furthest_from_centre_line", std::to_string(worst));
    EXPECT_FALSE(racer->IsControlled()) << "a finished kart has no control";
    EXPECT_NEAR(g.race.finishsign->transform().position().y, 0.5f, 1e-4f) << "the banner comes down";
    Frames(1);
    EXPECT_TRUE(g.hud.raceOver->gameObject().activeInHierarchy()) << "the player is told the race is over";
    EXPECT_FALSE(g.hud.recordNotSaved->gameObject().activeInHierarchy()) << "the record was saved";
    EXPECT_FLOAT_EQ(manager.HistoricalBestLap(), lap);
    EXPECT_FLOAT_EQ(manager.HistoricalBestRace(), lap);
    EXPECT_EQ(Preferences(engine.GetSystem<engine::PreferenceStore>()).Get(PreferenceKeys::LapsCompleted), 1);
    EXPECT_TRUE(std::filesystem::exists(temp / "data" / "BinaryTrackRecordData" / "Meadow1.dat"));

    // The pause menu's restart loads the scene afresh; the records are read back.
    TapMenu();
    ASSERT_TRUE(g.menu.metaGame->menuShown());
    g.menu.restart->Click();
    Frames(2);
    // A fresh manager is told by its empty session best below, not by its
    // address: the allocator may hand the old manager's block to the new one.
    const game::SampleSceneObjects& fresh = game();
    EXPECT_TRUE(fresh.menu.metaGame->menuShown()) << "a restart opens at the menu";
    EXPECT_FALSE(fresh.race.trackManager->IsRaceRunning());
    EXPECT_FLOAT_EQ(fresh.race.trackManager->HistoricalBestLap(), lap);
    EXPECT_FLOAT_EQ(fresh.race.trackManager->SessionBestLap(), -1.0f);
    EXPECT_EQ(fresh.menu.lapsdropdown->value(), 0) << "the lap choice is kept";
    EXPECT_EQ(fresh.kart.racer->GetCurrentLap(), 0);
}

// A record that could not be saved was once only logged: the player
// believed it kept. Here the record's place turns into a folder mid-race.
TEST_F(SampleSceneTest, ARecordThatCannotBeSavedIsShownInOneLineWhenTheRaceIsOver) {
    const game::SampleSceneObjects& g = StartOneLapAtFullThrottle();
    ASSERT_TRUE(g.race.trackManager->IsRaceRunning());
    const auto record = temp / "data" / "BinaryTrackRecordData" / "Meadow1.dat";
    ASSERT_TRUE(std::filesystem::remove(record));
    std::filesystem::create_directories(record);
    for (int frame = 0; g.race.trackManager->IsRaceRunning() && frame < 120 * 60; ++frame) Frames(1);
    ASSERT_FALSE(g.race.trackManager->IsRaceRunning()) << "the race ended within 2 minutes";
    Frames(1);
    ASSERT_TRUE(g.hud.raceOver->gameObject().activeInHierarchy());
    EXPECT_TRUE(g.hud.recordNotSaved->gameObject().activeInHierarchy());
    EXPECT_EQ(g.hud.recordNotSaved->text, "The new record could not be saved: see the log");
    ASSERT_TRUE(g.race.trackManager->LastSaveFailure().has_value());
    EXPECT_NE(g.race.trackManager->LastSaveFailure()->find(record.string()), std::string::npos);
}

// With a board set in the services' settings and the network there, the
// settings page lists it.
TEST_F(SampleSceneTest, TheWebBoardIsListedOnTheSettingsPage) {
    engine::ServicesSettings services;
    services.webBoard = {"http://127.0.0.1:8787/lb/", "write_code", "0123abcd"};
    engine.AddSystem<engine::ServicesConfig>(services);
    auto& http = engine.AddSystem<engine::ScriptedHttpClient>();
    engine::HttpReply list;
    list.body = "ann|120\nbob|95\n";
    http.Queue(list);
    const game::SampleSceneObjects& g = LoadGame();
    Frames(3);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0], "http://127.0.0.1:8787/lb/0123abcd/pipe/");
    EXPECT_EQ(g.menu.highscoreTitle->text, "Web high scores:");
    ASSERT_EQ(g.menu.highscoreFields.size(), static_cast<std::size_t>(game::kHighscorePlaces));
    EXPECT_EQ(g.menu.highscoreFields[0]->text, "1. ann - 120");
    EXPECT_EQ(g.menu.highscoreFields[1]->text, "2. bob - 95");
    EXPECT_EQ(g.menu.highscoreFields[2]->text, "3. ");
    EXPECT_TRUE(g.menu.highscoreFields[0]->gameObject().activeSelf());
}

class NoMicrophoneTest : public SampleSceneTest {
protected:
    void SetUp() override { InstallSystems(/*withMicrophone=*/false); }
};

TEST_F(NoMicrophoneTest, OneMessageOnScreenAndTheKeysStillDrive) {
    const game::SampleSceneObjects& g = LoadGame();
    Frames(10);
    const auto warnings = log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("No microphone"), std::string::npos) << warnings[0];
    EXPECT_TRUE(g.hud.microphonestatus->gameObject().activeInHierarchy()) << "shown over the menu too";
    EXPECT_EQ(g.hud.microphonestatus->text, warnings[0]);

    CloseMenuAndCountDown();
    ASSERT_TRUE(g.kart.racer->IsControlled());
    EXPECT_TRUE(g.hud.microphonestatus->gameObject().activeInHierarchy()) << "and during the race";

    // The down arrow backs the kart up: the voice's keyboard half.
    Seconds(3.5);  // past the pitch check's first delay of 3 s (game time runs since the close)
    const glm::vec3 start = g.kart.object().transform().position();
    keys->PressKey(engine::Key::DownArrow);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(g.kart.voice->Acceleration(), -1.0f);
    const glm::vec3 forward = g.kart.object().transform().forward();
    EXPECT_LT(glm::dot(g.kart.object().transform().position() - start, forward), -0.5f) << "it reversed";
    keys->ReleaseKey(engine::Key::DownArrow);
    Seconds(0.5);

    // "Reset" puts it back on the last checkpoint passed; it has passed none, so the last of the list.
    keys->Tap(engine::InputButton::Reset);
    Frames(3);
    const glm::vec3 reset = g.race.trackManager->checkpoints.back()->ResetPosition();
    EXPECT_LT(glm::distance(g.kart.object().transform().position(), reset), 1.0f);
    EXPECT_TRUE(g.kart.racer->IsControlled()) << "a kart that had control gets it back";

    // "Menu" pauses.
    TapMenu();
    EXPECT_TRUE(g.menu.metaGame->menuShown());
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u) << "said once";
}

}  // namespace
