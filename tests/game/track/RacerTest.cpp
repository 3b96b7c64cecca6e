// The racer's lap timer in game time, and its control switches.
#include "game/track/Racer.h"

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "tests/game/track/RaceFixture.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::Track::Racer;

// The kart carries a ControlSwitch as its movement and the Racer under test. A test moves the
// clock by calling HitStartFinishLine itself and stepping the scene, so no track or checkpoint is
// involved and lap times follow from the step counts alone.
class RacerTest : public testing_support::SceneFixture {
protected:
    Racer* racer = nullptr;
    race_testing::ControlSwitch* movement = nullptr;
    void SetUp() override {
        Load([this](engine::Scene& s) {
            auto& kart = s.CreateObject("Kart One");
            movement = &kart.AddComponent<race_testing::ControlSwitch>();
            racer = &kart.AddComponent<Racer>();
            // Set inside the Load callback because the check for a movement has been made by the
            // time Load returns; RacerWithoutMovement counts its warning right there.
            racer->kartMovement.Set(movement);
        });
    }
};

TEST_F(RacerTest, WaitsAtLapZeroWhateverThePauseFlag) {
    racer->UnpauseTimer();
    Step(10);
    EXPECT_EQ(racer->GetCurrentLap(), 0);
    // Unpausing does not start the clock by itself. Until the first crossing the lap is 0 and
    // steps add no time.
    EXPECT_EQ(racer->GetLapTime(), 0.0f);
    EXPECT_EQ(racer->GetRaceTime(), 0.0f);
    EXPECT_TRUE(racer->GetLapTimes().empty());
    EXPECT_EQ(racer->GetName(), "Kart One");
}

TEST_F(RacerTest, TimesLapsFromTheFirstCrossing) {
    racer->UnpauseTimer();
    racer->HitStartFinishLine();
    EXPECT_EQ(racer->GetCurrentLap(), 1);
    EXPECT_TRUE(racer->GetLapTimes().empty()) << "the first crossing records nothing";
    Step(50, 0.02);  // 1 s
    EXPECT_NEAR(racer->GetLapTime(), 1.0f, 1e-5f);
    // Taken just before the second crossing: the 1.0 s then moves from the running lap into the
    // list, so the total must stay the same. Another 25 steps of 0.02 s bring it to 1.5.
    const float before = racer->GetRaceTime();
    racer->HitStartFinishLine();
    ASSERT_EQ(racer->GetLapTimes().size(), 1u);
    EXPECT_NEAR(racer->GetLapTimes()[0], 1.0f, 1e-5f);
    EXPECT_EQ(racer->GetLapTime(), 0.0f);
    EXPECT_FLOAT_EQ(racer->GetRaceTime(), before) << "a crossing moves the lap, it does not lose it";
    Step(25, 0.02);
    EXPECT_NEAR(racer->GetRaceTime(), 1.5f, 1e-5f);
}

TEST_F(RacerTest, StandsStillWhileGameTimeDoes) {
    racer->UnpauseTimer();
    racer->HitStartFinishLine();
    // The timer is unpaused and lap 1 is open here, so the time scale alone keeps the lap at zero.
    engine.time().SetTimeScale(0);
    Step(30);
    EXPECT_EQ(racer->GetLapTime(), 0.0f);
    engine.time().SetTimeScale(1);
    Step(10, 0.02);
    EXPECT_NEAR(racer->GetLapTime(), 0.2f, 1e-6f);
}

TEST_F(RacerTest, ACrossingWhileHeldRecordsTheHeldTime) {
    racer->UnpauseTimer();
    racer->HitStartFinishLine();
    Step(20, 0.02);
    // The pause holds the lap at 20 * 0.02 = 0.4 s, so the crossing records 0.4 and not 0.8. The
    // crossing opens lap 2 but does not lift the pause.
    racer->PauseTimer();
    Step(20, 0.02);
    racer->HitStartFinishLine();
    ASSERT_EQ(racer->GetLapTimes().size(), 1u);
    EXPECT_NEAR(racer->GetLapTimes()[0], 0.4f, 1e-6f);
    Step(20, 0.02);
    EXPECT_EQ(racer->GetLapTime(), 0.0f) << "still held";
    EXPECT_EQ(racer->GetCurrentLap(), 2);
}

TEST_F(RacerTest, PassesTheControlSwitchesToTheMovement) {
    racer->EnableControl();
    EXPECT_TRUE(movement->IsControlled());
    EXPECT_TRUE(racer->IsControlled());
    racer->DisableControl();
    EXPECT_FALSE(movement->IsControlled());
    EXPECT_FALSE(racer->IsControlled());
}

class RacerWithoutMovement : public testing_support::SceneFixture {};

TEST_F(RacerWithoutMovement, WarnsOnceAndIgnoresTheSwitches) {
    Racer* racer = nullptr;
    Load([&](engine::Scene& s) {
        auto& kart = s.CreateObject("Lonely");
        auto& text = kart.AddComponent<engine::Text>();
        racer = &kart.AddComponent<Racer>();
        // Set takes any component here, and the Racer finds out for itself that a Text cannot be
        // controlled. It warns once and then keeps reporting no control, even after EnableControl.
        racer->kartMovement.Set(&text);  // not something that can be controlled
    });
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
    racer->EnableControl();
    EXPECT_FALSE(racer->IsControlled());
}

}  // namespace
