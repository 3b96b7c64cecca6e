// The race dashboard's times as a player reads them, and what it shows of
// the real race: the lap of the race and the lap times.
#include <gtest/gtest.h>

#include <cmath>

#include "game/scenes/RaceDashboard.h"
#include "engine/ui/Controls.h"
#include "game/track/TrackManager.h"
#include "tests/game/scenes/GameFixture.h"
#include "tests/support/ScriptedKartInput.h"

namespace {

TEST(LapClockTest, WritesSecondsUnderAMinuteAndMinutesFromOne) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0, "0.00"},         {9.5f, "9.50"},      {41.27f, "41.27"},          {59.994f, "59.99"},
        // Rounded before it is split, so no "0:60.00" and no "60.00".
        {59.996f, "1:00.00"}, {62.5f, "1:02.50"}, {600.01f, "10:00.01"},      {-1, "--"},
        {NAN, "--"},         {INFINITY, "--"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::LapClock(c.seconds), c.text) << c.seconds;
}

class RaceDashboardTest : public testing_support::GameFixture {};

TEST_F(RaceDashboardTest, ShowsTheLapOfTheRaceAndItsTimesAsTheRaceGoes) {
    InstallSystems();
    const game::SampleSceneObjects& g = LoadGame();
    auto& throttle = g.kart.object().AddComponent<testing_support::ScriptedKartInput>();
    throttle.acceleration = 1;
    g.kart.built.movement->input = &throttle;
    Frames(2);
    g.menu.lapsdropdown->SetValue(1);  // two laps
    keys->Tap(engine::InputButton::Menu);
    Seconds(game::kGoSeconds + 3);
    ASSERT_TRUE(g.race.trackManager->IsRaceRunning());
    const std::string& text = g.dashboard.laps->text;
    EXPECT_EQ(text.rfind("Lap 1 of 2\n", 0), 0u) << text;
    EXPECT_NE(text.find("Last lap  --"), std::string::npos) << text;
    // Driving: the bar is out from its empty width.
    EXPECT_GT(g.dashboard.speedBar->layout.size.x, 20) << "the kart is at full throttle";
}

}  // namespace
