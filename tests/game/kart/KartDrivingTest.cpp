// Driving on real geometry through the real collision world: speed rules,
// steering, control, hops, drifts, ground events, tilting, gravity,
// teleports and the paused game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/kart/KartFixture.h"

using namespace engine;
using namespace KartGame::KartSystems;
using namespace testing_support;
namespace m = engine::math;

namespace {

class KartDrivingTest : public KartFixture {
protected:
    KartStats stats = ArcadeKartStats();

    // One kart resting on a large flat floor at the origin, facing +Z.
    TestKart& OnFloor(KartSettings settings = {}) {
        settings.defaultStats = stats;
        LoadTrack([&, settings](Scene& s) {
            AddFloor(s, {400, 400});
            AddKart(s, {0, 0, 0}, m::Identity(), settings);
        });
        return kart();
    }
};

TEST_F(KartDrivingTest, FromRestTheForwardSpeedRisesAtTheInputTimesAccelerationAndStopsAtTopSpeed) {
    // The input scales the rate, not the target: half input reaches the same top speed, twice as late.
    for (float input : {1.0f, 0.5f}) {
        SCOPED_TRACE(input);
        TestKart& k = OnFloor();
        k.input->acceleration = input;
        const float rate = input * stats.acceleration;
        const int stepsToTop = static_cast<int>(std::ceil(stats.topSpeed / (rate * kStep)));
        for (int i = 1; i <= stepsToTop + 20; ++i) {
            Step();
            float expected = std::min(stats.topSpeed, rate * kStep * i);
            ASSERT_NEAR(k.forwardSpeed(), expected, 1e-3f) << "step " << i;
        }
        EXPECT_NEAR(k.position().y, KartSettings{}.RestHeight(), 0.02f) << "stays on the floor";
        EXPECT_NEAR(k.position().x, 0.0f, 1e-4f);
        TearDown();
        karts.clear();
    }
}

}  // namespace
