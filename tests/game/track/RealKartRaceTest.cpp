// The race with the real kart: built by the kart builder, driven round the
// shared loop track by the loop driver, through real checkpoint boxes.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "game/kart/KartBuilder.h"
#include "game/track/Checkpoint.h"
#include "game/track/KartRepositioner.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "game/track/TrackRecord.h"
#include "tests/game/track/RaceFixture.h"
#include "tests/support/TestTrack.h"

namespace {

using namespace KartGame::KartSystems;
using KartGame::Track::Checkpoint;
using KartGame::Track::Racer;
using testing_support::LoopTrack;
using testing_support::LoopTrackDriver;
using testing_support::ScriptedKartInput;

// Each test calls LoadLoop first, then BeginRace, which gives the kart control; before that it
// stands still. The pointers to kart, racer and driver are set only inside LoadLoop. From then on
// the tests steer through the driver's lane and read the progress from the racer and the manager.
class RealKartRace : public race_testing::RaceFixture {
protected:
    LoopTrack track;
    KartSettings settings;
    BuiltKart kart;
    Racer* racer = nullptr;
    LoopTrackDriver* driver = nullptr;

    // Angles of the checkpoints round the loop (radians, driving direction).
    static constexpr float kAngles[3] = {0.0f, 2.0f * glm::pi<float>() / 3, 4.0f * glm::pi<float>() / 3};
    // Measured along the middle of the road and ignoring the hill: with radius 40 it is about
    // 251.3 units.
    float LapLength() const { return 2 * glm::pi<float>() * track.radius; }

    // narrowCheckpoint1: checkpoint 1 spans only the inner half of the road.
    void LoadLoop(bool narrowCheckpoint1 = false) {
        track.radius = 40;
        track.segments = 240;
        track.hillHeight = 0.5f;
        InstallPlatform();
        Load([this, narrowCheckpoint1](engine::Scene& s) {
            track.Build(s);
            checkpoints.clear();
            for (int i = 0; i < 3; ++i) {
                const bool narrow = narrowCheckpoint1 && i == 1;
                // A negative offset lies towards the inside of the loop. The narrow box is half a
                // road wide and centred a quarter in, so it reaches from the inner edge to the
                // middle. A full box sticks out 2 units past each edge.
                const float across = narrow ? -track.width / 4 : 0.0f;
                auto& o = s.CreateObject("Checkpoint " + std::to_string(i));
                o.transform().SetPosition(track.PointOnRoad(kAngles[i], across) + glm::vec3(0, 1.5f, 0));
                o.transform().SetRotation(track.Heading(kAngles[i]));
                auto& box = o.AddComponent<engine::BoxCollider>();
                box.size = {narrow ? track.width / 2 : track.width + 4, 4, 1};
                box.isTrigger = true;
                auto& cp = o.AddComponent<Checkpoint>();
                // Checkpoint 0 is the line; the other two only have to be passed in order before
                // the line counts again.
                cp.isStartFinishLine = i == 0;
                cp.kartLayers = engine::LayerMask::Layer(kKartLayer);
                cp.groundLayers = engine::LayerMask::Layer(0);
                checkpoints.push_back(&cp);
            }
            auto& managerObject = s.CreateObject("Track manager");
            repositioner = &managerObject.AddComponent<KartGame::Track::InstantKartRepositioner>();
            manager = &managerObject.AddComponent<KartGame::Track::TrackManager>();
            manager->trackName = "Loop";
            manager->raceLapTotal = 3;
            manager->checkpoints = checkpoints;
            manager->kartRepositioner = repositioner;

            // -8 / 40 = -0.2 rad. Starting behind the line makes the first crossing come soon
            // after the start, and that crossing opens lap 1.
            const float start = -8.0f / track.radius;  // 8 units behind the line
            kart = BuildKart(s, track.PointOnRoad(start) + glm::vec3(0, settings.RestHeight(), 0),
                             track.Heading(start), settings);
            auto* input = &kart.object->AddComponent<ScriptedKartInput>();
            // The movement and the driver share one input object: what the driver writes there is
            // what the kart obeys.
            kart.movement->input = input;
            driver = &kart.object->AddComponent<LoopTrackDriver>();
            driver->track = &track;
            driver->input = input;
            racer = &kart.object->AddComponent<Racer>();
            racer->kartMovement.Set(kart.movement);
        });
    }
    // Steps until the predicate holds or `seconds` of game time have passed.
    template <class F>
    bool StepUntil(F done, double seconds) {
        // Counts steps of 0.02 s, so 5 seconds are about 250 steps. The predicate is tested before
        // each step, and once more after the loop so that a condition met by the very last step
        // still counts.
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (done()) return true;
            Step(1);
        }
        return done();
    }
};

TEST_F(RealKartRace, ThreeLapsInCheckpointOrderStopTheRaceAtTheFourthCrossing) {
    LoadLoop();
    Step(30);
    EXPECT_FALSE(kart.movement->IsControlled()) << "held until the start";
    BeginRace();
    ASSERT_TRUE(StepUntil([&] { return !manager->IsRaceRunning(); }, 120));
    // The first crossing opens lap 1, so three full laps take four crossings and the counter ends
    // one above the number of recorded laps.
    EXPECT_EQ(racer->GetCurrentLap(), 4);
    ASSERT_EQ(racer->GetLapTimes().size(), 3u);
    // A flying lap at the top speed of 15 units/s; the first one includes most of the run-up.
    const float flying = LapLength() / settings.defaultStats.topSpeed;
    // At 15 units/s a lap of 251.3 units takes about 16.8 s, and the tolerance of 3% is about 0.5
    // s. Index 0 is left out because lap 1 is not driven at full speed throughout.
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(racer->GetLapTimes()[i], flying, 0.03f * flying) << "lap " << i + 1;
    EXPECT_FALSE(kart.movement->IsControlled());
    KartGame::Track::TrackRecordStore store(temp.path());
    // A new store on the same folder reads back what the race saved: the whole race under 3 laps,
    // and a separate entry under 1 lap. value() fails the test if either is absent.
    EXPECT_FLOAT_EQ(store.Load("Loop", 3).value().time, racer->GetRaceTime());
    EXPECT_EQ(store.Load("Loop", 1).value().name, "Kart");
}

TEST_F(RealKartRace, ASkippedCheckpointIsNotCreditedUntilTheKartDrivesThroughIt) {
    LoadLoop(/*narrowCheckpoint1=*/true);
    // Checkpoint 1 ends at the middle of the road, so a lane a quarter of the width outwards
    // passes beside it while still meeting the full-width boxes.
    driver->lane = track.width / 4;  // the outer half: past checkpoint 1
    BeginRace();
    ASSERT_TRUE(StepUntil([&] { return racer->GetCurrentLap() == 1; }, 5));
    // A full turn plus 0.4 rad covers the 0.2 rad run-up and leaves the kart beyond the line, so
    // the second pass of the line has surely happened when the lap is checked.
    ASSERT_TRUE(StepUntil([&] { return driver->angleDriven() > 2 * glm::pi<double>() + 0.4; }, 40));
    EXPECT_EQ(racer->GetCurrentLap(), 1) << "checkpoint 1 was skipped: the line does not count";
    EXPECT_EQ(manager->NextCheckpointOf(racer), checkpoints[1]);
    // Moving inwards takes the kart through checkpoint 1 on its next round. Only then does the
    // manager expect checkpoint 2, and the line after it closes the lap.
    driver->lane = -track.width / 4;
    ASSERT_TRUE(StepUntil([&] { return manager->NextCheckpointOf(racer) == checkpoints[2]; }, 20));
    ASSERT_TRUE(StepUntil([&] { return racer->GetCurrentLap() == 2; }, 30));
}

TEST_F(RealKartRace, APutBackKartRestsOnTheRoadAtItsLastCheckpointAndDrivesOn) {
    LoadLoop();
    BeginRace();
    // Waiting for checkpoint 2 to be next means checkpoint 1 was the last one passed. The 25
    // further steps carry the kart away from it, so being put back is a visible move.
    ASSERT_TRUE(StepUntil([&] { return manager->NextCheckpointOf(racer) == checkpoints[2]; }, 20));
    Step(25);
    manager->ReplaceMovable(kart.movement);
    Step(1);
    const glm::vec3 up = checkpoints[1]->ResetRotation() * glm::vec3(0, 1, 0);
    // The rest height is added along the checkpoint's own up direction, not the world's, because
    // the road may slope there.
    const glm::vec3 expected = checkpoints[1]->ResetPosition() + up * settings.RestHeight();
    EXPECT_LT(glm::length(kart.object->transform().position() - expected), 1e-3f);
    EXPECT_TRUE(kart.movement->IsControlled());
    // It drives on and closes the lap through checkpoint 2.
    ASSERT_TRUE(StepUntil([&] { return racer->GetCurrentLap() == 2; }, 30));
}

}  // namespace
