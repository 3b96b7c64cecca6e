// The track the player chooses: each of the game's tracks is lapped by the
// real kart at full throttle (steered along the waypoints as for a singer)
// close to its centre line, through its checkpoints in order, with the
// record kept in a file of that track's own; the menu's choice builds the
// scene afresh on the chosen track and is kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/PreferenceStore.h"
#include "game/kart/KartMovement.h"
#include "game/track/Checkpoint.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/Preferences.h"
#include "tests/game/scenes/GameFixture.h"
#include "tests/support/ScriptedKartInput.h"

namespace {

using testing_support::ScriptedKartInput;

struct TrackCase {
    const char* file;
    const char* name;
};

class TrackLapTest : public testing_support::GameFixture, public testing::WithParamInterface<TrackCase> {
protected:
    void SetUp() override { InstallSystems(); }
    Preferences prefs() { return Preferences(engine.GetSystem<engine::PreferenceStore>()); }
};

TEST_P(TrackLapTest, TheRealKartAtFullThrottleLapsCloseToTheCentreLine) {
    prefs().Set(AddedPreferenceKeys::track, GetParam().file);
    const game::SampleSceneObjects& g = LoadGame();
    ASSERT_EQ(g.race.trackManager->trackName, GetParam().name);
    EXPECT_GE(g.track.waypoints.size(), 30u);
    auto& throttle = g.kart.object().AddComponent<ScriptedKartInput>();
    throttle.acceleration = 1;
    g.kart.built.movement->input = &throttle;
    Frames(2);
    g.menu.lapsdropdown->SetValue(0);  // one lap
    TapMenu();
    Seconds(game::kGoSeconds + 0.1);
    const auto& manager = *g.race.trackManager;
    ASSERT_TRUE(manager.IsRaceRunning());

    std::vector<const KartGame::Track::Checkpoint*> passed;
    const KartGame::Track::Checkpoint* next = manager.NextCheckpointOf(g.kart.racer);
    float worst = 0;
    for (int frame = 0; manager.IsRaceRunning() && frame < 120 * 60; ++frame) {
        Frames(1);
        const glm::vec3 p = g.kart.object().transform().position();
        const glm::vec3 c = g.track.centreLine.PointAt(g.track.centreLine.ClosestDistance(p));
        worst = std::max(worst, glm::length(glm::vec2(p.x - c.x, p.z - c.z)));
        if (manager.NextCheckpointOf(g.kart.racer) != next) {
            passed.push_back(next);
            next = manager.NextCheckpointOf(g.kart.racer);
        }
    }
    ASSERT_FALSE(manager.IsRaceRunning()) << "the lap ended within 2 minutes";
    std::vector<const KartGame::Track::Checkpoint*> expected(manager.checkpoints.begin(), manager.checkpoints.end());
    expected.push_back(manager.checkpoints[0]);
    EXPECT_EQ(passed, expected);
    EXPECT_LT(worst, 2.0f) << "furthest from the centre line";
    RecordProperty("furthest_from_centre_line", std::to_string(worst));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp / "data" / "BinaryTrackRecordData" /
                                                 (std::string(GetParam().name) + "1.dat")));
    EXPECT_EQ(log.texts(engine::LogLevel::Warning), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackLapTest,
                         testing::Values(TrackCase{"meadow", "Meadow"}, TrackCase{"ridge", "Ridge"},
                                         TrackCase{"harbour", "Harbour"}),
                         [](const auto& info) { return std::string(info.param.name); });

class TrackChoiceTest : public TrackLapTest {};

TEST_F(TrackChoiceTest, TheMenusChoiceBuildsTheSceneOnThatTrackAndIsKept) {
    const game::SampleSceneObjects& first = LoadGame();
    Frames(2);
    ASSERT_NE(first.menu.trackselector, nullptr);
    EXPECT_EQ(first.menu.trackselector->options, (std::vector<std::string>{"Harbour", "Meadow", "Ridge"}));
    EXPECT_EQ(first.menu.trackselector->value(), 1) << "Meadow when nothing is stored";
    EXPECT_EQ(first.race.trackManager->trackName, "Meadow");

    first.menu.trackselector->SetValue(2);
    Frames(2);  // the new scene loads at the end of the frame
    EXPECT_EQ(prefs().Get(AddedPreferenceKeys::track), "ridge");
    const game::SampleSceneObjects& second = game();
    EXPECT_EQ(second.race.trackManager->trackName, "Ridge");
    EXPECT_EQ(second.menu.trackselector->value(), 2);
    EXPECT_TRUE(second.menu.metaGame->menuShown()) << "a fresh start, the menu up";

    // A stored choice in other words still finds its track; one that names none falls back, said once.
    prefs().Set(AddedPreferenceKeys::track, "HARBOUR");
    EXPECT_EQ(LoadGame().race.trackManager->trackName, "Harbour");
    prefs().Set(AddedPreferenceKeys::track, "gone");
    log.Clear();
    EXPECT_EQ(LoadGame().race.trackManager->trackName, "Meadow");
    const auto warnings = log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("'gone'"), std::string::npos) << warnings[0];
}

}  // namespace
