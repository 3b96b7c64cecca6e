// Driving on real geometry through the real collision world: speed rules,
// steering, control, hops, drifts, ground events, tilting, gravity,
// teleports and the paused game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/track/IRacer.h"
#include "tests/game/kart/KartFixture.h"
#include "tests/game/kart/KartMovementProbe.h"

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

// Drives to `speed` (forward, positive) or backwards (negative) first, then
// applies `input` for one step: the change of the forward speed in that step
// follows the first matching rule.
TEST_F(KartDrivingTest, EachStepTheForwardSpeedFollowsTheDeadZoneRules) {
    struct Case {
        const char* name;
        float startInput;  // to reach the start speed
        int startSteps;
        float input;
        float expectedChange;  // per step, from the stats
    };
    const float s = kStep;
    const Case cases[] = {
        {"0.005 coasts", 1, 50, 0.005f, -stats.coastingDrag * s},
        {"exactly 0.01 coasts too", 1, 50, 0.01f, -stats.coastingDrag * s},
        {"exactly -0.01 coasts too", 1, 50, -0.01f, -stats.coastingDrag * s},
        {"0.5 accelerates at half rate", 1, 50, 0.5f, 0.5f * stats.acceleration * s},
        {"-1 moving forwards brakes", 1, 50, -1, -stats.braking * s},
        {"-0.5 moving forwards brakes at half rate", 1, 50, -0.5f, -0.5f * stats.braking * s},
        {"-1 at rest reverses", 0, 1, -1, -stats.reverseAcceleration * s},
        {"-1 reversing goes on reversing", -1, 20, -1, -stats.reverseAcceleration * s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKart& k = OnFloor();
        k.input->acceleration = c.startInput;
        Step(c.startSteps);
        float before = k.forwardSpeed();
        k.input->acceleration = c.input;
        Step();
        EXPECT_NEAR(k.forwardSpeed() - before, c.expectedChange, 1e-4f) << "from " << before;
        TearDown();
        karts.clear();
    }
}

TEST_F(KartDrivingTest, ReversingStopsAtReverseSpeedAndBrakingStopsAtZero) {
    TestKart& k = OnFloor();
    k.input->acceleration = -1;
    StepSeconds(3);
    EXPECT_NEAR(k.forwardSpeed(), -stats.reverseSpeed, 1e-4f);
    TearDown();
    karts.clear();
    TestKart& f = OnFloor();
    f.input->acceleration = 1;
    StepSeconds(1);
    f.input->acceleration = -1;
    // 6 units/s at 15 units/s^2: 0.4 s to a stop; then -1 at rest reverses, never overshooting 0 while braking.
    Step(20);
    EXPECT_NEAR(f.forwardSpeed(), 0.0f, 1e-4f);
}

TEST_F(KartDrivingTest, AKartAtRestDoesNotTurnAndSteeringIsMirroredInReverse) {
    TestKart& k = OnFloor();
    k.input->steering = 1;
    Step(10);
    EXPECT_TRUE(m::RotationsEqual(k.rotation(), m::Identity())) << "no turn at rest, whatever the steering";

    // Forwards with steering right (+1) the nose turns right (towards +X);
    // backwards the same steering turns the nose left, so the kart still
    // goes the way it is steered.
    auto yawAfter = [&](float acceleration) {
        TearDown();
        karts.clear();
        TestKart& d = OnFloor();
        d.input->acceleration = acceleration;
        Step(25);
        d.input->steering = 1;
        Step(10);
        glm::vec3 nose = d.rotation() * m::kForward;
        return m::SignedAngle(m::kForward, nose, m::kUp);
    };
    float forwards = yawAfter(1), backwards = yawAfter(-1);
    EXPECT_GT(forwards, 5.0f);
    EXPECT_LT(backwards, -5.0f);
}

TEST_F(KartDrivingTest, WithoutControlAKartBrakesToAStopThenCoasts) {
    TestKart& k = OnFloor();
    k.input->acceleration = 1;
    Step(50);  // 6 units/s
    k.movement().DisableControl();
    float before = k.forwardSpeed();
    Step();
    EXPECT_NEAR(k.forwardSpeed(), before - stats.braking * kStep, 1e-4f) << "full braking whatever the input";
    // Braking stops once at or below 0.05; coasting takes the rest.
    while (k.forwardSpeed() > 0.05f) Step();
    float slow = k.forwardSpeed();
    Step();
    EXPECT_NEAR(k.forwardSpeed(), std::max(0.0f, slow - stats.coastingDrag * kStep), 1e-5f);
    k.input->steering = 1;
    k.input->hopPressed = true;
    Step(5);
    EXPECT_TRUE(m::RotationsEqual(k.rotation(), m::Identity())) << "no steering without control";
    EXPECT_NEAR(k.movement().Velocity().y, 0.0f, 1e-5f) << "no hop without control";
}

TEST_F(KartDrivingTest, AHopRaisesTheKartAndItsEventsComeOncePerTransition) {
    TestKart& k = OnFloor();
    int hops = 0, airborne = 0, grounded = 0;
    auto c1 = k.movement().OnHop.AddListener([&] { ++hops; });
    auto c2 = k.movement().OnBecomeAirborne.AddListener([&] { ++airborne; });
    auto c3 = k.movement().OnBecomeGrounded.AddListener([&] { ++grounded; });
    Step();
    EXPECT_EQ(grounded, 1) << "a kart on the ground in its first step lands once";
    k.input->hopPressed = true;
    Step();
    k.input->hopPressed = false;
    EXPECT_EQ(hops, 1);
    EXPECT_NEAR(k.movement().Velocity().y, stats.hopHeight, 1e-4f) << "the hop step still touches: no gravity yet";
    float highest = 0;
    int steps = 0;
    while (steps < 100 && (steps < 3 || !k.movement().IsGrounded())) {
        Step();
        highest = std::max(highest, k.position().y - KartSettings{}.RestHeight());
        ++steps;
    }
    // v^2 / 2g, less a little for the discrete steps.
    float apex = stats.hopHeight * stats.hopHeight / (2 * stats.gravity);
    EXPECT_NEAR(highest, apex, 0.1f);
    EXPECT_NEAR(steps * kStep, 2 * stats.hopHeight / stats.gravity, 0.1f) << "time in the air";
    Step(20);
    EXPECT_EQ(hops, 1);
    EXPECT_EQ(airborne, 1);
    EXPECT_EQ(grounded, 2);
    EXPECT_NEAR(k.position().y, KartSettings{}.RestHeight(), 0.02f) << "back on the floor, not in it";
}

TEST_F(KartDrivingTest, OnDriftStoppedIsRaisedInEveryStepWithoutTheHopButton) {
    TestKart& k = OnFloor();
    int stopped = 0;
    auto c = k.movement().OnDriftStopped.AddListener([&] { ++stopped; });
    Step(7);
    EXPECT_EQ(stopped, 7);
    k.input->hopHeld = true;
    Step(3);
    EXPECT_EQ(stopped, 7) << "held: no stop";
    k.movement().DisableControl();
    Step(2);
    EXPECT_EQ(stopped, 9) << "without control the button does not count";
}

TEST_F(KartDrivingTest, AHopTurnedInTheAirLandsInADriftWhileTheButtonIsHeld) {
    TestKart& k = OnFloor();
    int started = 0;
    auto c = k.movement().OnDriftStarted.AddListener([&] { ++started; });
    k.input->acceleration = 1;
    StepSeconds(2);
    k.input->hopPressed = true;
    k.input->hopHeld = true;
    Step();
    k.input->hopPressed = false;
    k.input->steering = 0.5f;  // the nose turns right in the air; the travel stays
    Step(3);
    ASSERT_FALSE(k.movement().IsGrounded());
    while (!k.movement().IsGrounded()) Step();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(k.movement().driftState(), KartMovement::DriftState::FacingRight)
        << "the nose points right of the travel";
    // The driving frame follows the travel: the kart keeps going roughly the way it went.
    k.input->steering = -1;  // against the drift: still turns into it
    glm::quat before = k.rotation();
    Step();
    EXPECT_GT(m::SignedAngle(before * m::kForward, k.rotation() * m::kForward, m::kUp), 0.0f);
    k.input->hopHeld = false;
    Step();
    EXPECT_EQ(k.movement().driftState(), KartMovement::DriftState::NotDrifting);
}

TEST_F(KartDrivingTest, TheKartTiltsOntoARamp) {
    const float degrees = 15;
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddRamp(s, {0, 0, 5}, degrees, 30, 8);
        AddKart(s, {0, 0, 0});
    });
    TestKart& k = kart();
    k.input->acceleration = 0.6f;
    // Up the ramp until well onto it.
    for (int i = 0; i < 400 && k.position().z < 15; ++i) Step();
    ASSERT_GT(k.position().z, 15.0f);
    glm::vec3 rampNormal = m::AngleAxis(-degrees, m::kRight) * m::kUp;
    glm::vec3 up = k.rotation() * m::kUp;
    EXPECT_LT(m::Angle(up, rampNormal), 1.0f) << "up " << up.x << " " << up.y << " " << up.z;
    EXPECT_TRUE(k.movement().IsGrounded());
    // The kart stands on the ramp: its centre one rest height above the slope.
    float above = glm::dot(k.position() - glm::vec3(0, 0, 5), rampNormal);
    EXPECT_NEAR(above, KartSettings{}.RestHeight(), 0.03f);
}

TEST_F(KartDrivingTest, GravityActsOnlyWhileTheCapsuleTouchesNothing) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddKart(s, {0, 3, 0});  // 3 units above the floor
    });
    TestKart& k = kart();
    Step();
    EXPECT_NEAR(k.movement().Velocity().y, -stats.gravity * kStep, 1e-5f);
    Step();
    EXPECT_NEAR(k.movement().Velocity().y, -2 * stats.gravity * kStep, 1e-5f);
    StepSeconds(2);
    EXPECT_NEAR(k.movement().Velocity().y, 0.0f, 1e-5f) << "resting: no speed into the floor builds up";
    EXPECT_NEAR(k.position().y, KartSettings{}.RestHeight(), 0.02f);
}

TEST_F(KartDrivingTest, ATeleportStepDoesOnlyTheTeleportAndTheKartLandsExactlyThere) {
    TestKart& k = OnFloor();
    k.input->acceleration = 1;
    StepSeconds(1);
    int events = 0;
    auto c1 = k.movement().OnDriftStopped.AddListener([&] { ++events; });
    auto c2 = k.movement().OnBecomeGrounded.AddListener([&] { ++events; });
    const glm::vec3 target(20, KartSettings{}.RestHeight(), -10);
    const glm::quat turn = m::Yaw(90);
    // As the repositioner measures it: from Position() and Rotation().
    k.movement().ForceMove(target - k.movement().Position(), turn * glm::inverse(k.movement().Rotation()));
    k.movement().ForceMove(target - k.movement().Position(), turn * glm::inverse(k.movement().Rotation()));
    EXPECT_EQ(k.movement().Velocity(), glm::vec3(0.0f));
    Step();
    EXPECT_EQ(events, 0) << "no probe, no events";
    EXPECT_NEAR(glm::distance(k.position(), target), 0.0f, 1e-4f) << "a second call replaced the first";
    EXPECT_LT(m::Angle(k.rotation(), turn), 0.01f);
    Step();
    EXPECT_NEAR(glm::distance(k.position(), target), 0.0f, 0.01f) << "drives on from rest";
    EXPECT_GT(k.forwardSpeed(), 0.0f);
}

TEST_F(KartDrivingTest, ARotationDeltaWithinTheToleranceOrOfZeroLengthIsNoTeleport) {
    TestKart& k = OnFloor();
    Step();
    int stopped = 0;
    auto c = k.movement().OnDriftStopped.AddListener([&] { ++stopped; });
    k.movement().ForceMove(glm::vec3(0.0f), m::Yaw(0.05f));
    Step();
    EXPECT_EQ(stopped, 1) << "a normal step ran";
    k.movement().ForceMove(glm::vec3(0.0f), glm::quat(0, 0, 0, 0));
    Step();
    EXPECT_EQ(stopped, 2) << "a zero rotation is no turn";
    EXPECT_TRUE(std::isfinite(k.rotation().w));
}

// The arcade tuning: at top speed and full lock the kart turns within a
// 90-degree corner of a 12-unit road, touching neither wall.
TEST_F(KartDrivingTest, AtTopSpeedTheKartTakesANinetyDegreeCornerOfATwelveUnitRoad) {
    const float half = 6, corner = 60;  // the road runs up +Z to z = corner, then along +X
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddWall(s, {-half, 0, -10}, {-half, 0, corner + half});                  // outer, left
        AddWall(s, {-half, 0, corner + half}, {100, 0, corner + half});          // outer, ahead
        AddWall(s, {half, 0, -10}, {half, 0, corner - half});                    // inner, right
        AddWall(s, {half, 0, corner - half}, {100, 0, corner - half});           // inner, after the turn
        AddKart(s, {0, 0, 0});
    });
    TestKart& k = kart();
    int collisions = 0;
    auto c = k.movement().OnKartCollision.AddListener([&] { ++collisions; });
    k.input->acceleration = 1;
    while (k.position().z < corner - 10) Step();
    ASSERT_NEAR(k.forwardSpeed(), stats.topSpeed, 1e-3f);
    // Full lock once the turn radius (topSpeed / turnSpeed in radians: 5.7) fits.
    const float radius = stats.topSpeed / glm::radians(stats.turnSpeed);
    while (k.position().z < corner - radius) Step();
    k.input->steering = 1;
    for (int i = 0; i < 200; ++i) {
        glm::vec3 nose = k.rotation() * m::kForward;
        if (m::SignedAngle(m::kForward, nose, m::kUp) >= 90) k.input->steering = 0;
        Step();
    }
    EXPECT_EQ(collisions, 0);
    EXPECT_GT(k.position().x, 30.0f) << "round the corner and away along +X";
    EXPECT_NEAR(k.position().z, corner, half - 1.5f);
    EXPECT_GT(k.forwardSpeed(), 0.9f * stats.topSpeed);
}

TEST_F(KartDrivingTest, AtTimeScaleZeroTheStepChangesNothingAndATeleportWaits) {
    TestKart& k = OnFloor();
    k.input->acceleration = 1;
    StepSeconds(1);
    engine.time().SetTimeScale(0);
    glm::vec3 where = k.position();
    glm::vec3 velocity = k.movement().Velocity();
    k.movement().ForceMove({5, 0, 0}, m::Identity());
    Step(10);
    EXPECT_EQ(k.position(), where);
    engine.time().SetTimeScale(1);
    Step();
    EXPECT_NEAR(k.position().x, where.x + 5, 0.01f) << "the teleport waited for the next step that runs";
    (void)velocity;
}

// A racer as the race puts it on the kart's object (the race's own Racer lives in game/track).
class StubRacer : public Component, public KartGame::Track::IRacer {
public:
    void EnableControl() override {}
    void DisableControl() override {}
    bool IsControlled() const override { return false; }
    void PauseTimer() override {}
    void UnpauseTimer() override {}
    void HitStartFinishLine() override {}
    int GetCurrentLap() const override { return 0; }
    const std::vector<float>& GetLapTimes() const override { return m_Laps; }
    float GetLapTime() const override { return 0; }
    float GetRaceTime() const override { return 0; }
    std::string GetName() const override { return gameObject().name(); }

private:
    std::vector<float> m_Laps;
};

TEST_F(KartDrivingTest, TheMovableHandsOutTheRacerOnItsObjectAndItselfAsKartInfo) {
    StubRacer* racer = nullptr;
    LoadTrack([&](Scene& s) {
        AddFloor(s);
        TestKart& k = AddKart(s, {0, 0, 0});
        racer = &k.built.object->AddComponent<StubRacer>();
    });
    Step();
    IMovable& movable = kart().movement();
    EXPECT_EQ(movable.GetRacer(), racer);
    EXPECT_EQ(&movable.GetKartInfo(), static_cast<IKartInfo*>(&kart().movement()));
    EXPECT_TRUE(movable.IsControlled());
    movable.DisableControl();
    EXPECT_FALSE(movable.IsControlled());
}

// Lands a hop turned in the air into a drift to either side; the driving
// frame follows the travel, the steering is held into the drift, and the
// offset unwinds at rotationCorrectionSpeed once the button goes.
TEST_F(KartDrivingTest, ADriftDrivesAlongTheTravelTurnsIntoItselfAndUnwindsAtTheCorrectionSpeed) {
    using D = KartMovement::DriftState;
    struct Case {
        float airSteering;  // turns the nose in the air
        D drift;
        float against;      // steering against the drift: still turns into it
    };
    for (const Case& c : {Case{0.5f, D::FacingRight, -1}, Case{-0.5f, D::FacingLeft, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.drift));
        TestKart& k = OnFloor();
        k.input->acceleration = 1;
        StepSeconds(2);
        k.input->hopPressed = k.input->hopHeld = true;
        Step();
        k.input->hopPressed = false;
        k.input->steering = c.airSteering;
        Step(3);
        while (!k.movement().IsGrounded()) Step();
        ASSERT_EQ(k.movement().driftState(), c.drift);
        // The landing step drove in the drift's frame: along the travel, so
        // the forward speed in that frame is the whole horizontal speed.
        glm::vec3 v = k.movement().Velocity();
        float travel = glm::length(glm::vec2(v.x, v.z));
        EXPECT_NEAR(k.movement().LocalSpeed(), travel, 0.02f * travel);
        float offset = m::Angle(k.movement().driftOffset(), m::Identity());
        EXPECT_GT(offset, KartMovement{}.minDriftStartAngle);

        k.input->steering = c.against;
        glm::quat before = k.rotation();
        Step();
        float turned = m::SignedAngle(before * m::kForward, k.rotation() * m::kForward, m::kUp);
        // Into the drift (right for FacingRight) by minDriftingSteering of full lock.
        float into = c.drift == D::FacingRight ? 1.0f : -1.0f;
        EXPECT_NEAR(turned, into * KartMovement{}.minDriftingSteering * stats.turnSpeed * kStep, 0.05f);

        k.input->hopHeld = false;
        k.input->steering = 0;
        offset = m::Angle(k.movement().driftOffset(), m::Identity());
        const float perStep = KartMovement{}.rotationCorrectionSpeed * kStep;  // 3.6 degrees
        for (int i = 0; offset > 0; ++i) {
            Step();
            EXPECT_EQ(k.movement().driftState(), D::NotDrifting);
            float now = m::Angle(k.movement().driftOffset(), m::Identity());
            ASSERT_NEAR(now, std::max(0.0f, offset - perStep), 0.01f) << "step " << i;
            offset = now;
        }
        TearDown();
        karts.clear();
    }
}

TEST_F(KartDrivingTest, AHopNeedsTheGroundHoldingTheButtonHopsOnce) {
    TestKart& k = OnFloor();
    int hops = 0;
    auto c = k.movement().OnHop.AddListener([&] { ++hops; });
    Step();
    k.input->hopPressed = true;
    Step(10);  // 0.2 s of the hop's 0.5 s in the air
    EXPECT_EQ(hops, 1);
}

TEST_F(KartDrivingTest, AHopGoesAlongTheKartsOwnUp) {
    const float degrees = 15, along = 10;
    const glm::quat tilt = m::AngleAxis(-degrees, m::kRight);
    const glm::vec3 normal = tilt * m::kUp;
    LoadTrack([&](Scene& s) {
        AddRamp(s, {0, 0, 0}, degrees, 30, 8);
        glm::vec3 onRamp = glm::vec3(0, std::sin(glm::radians(degrees)), std::cos(glm::radians(degrees))) * along;
        // AddKart lifts along world up; place the centre one rest height along the ramp's normal instead.
        KartSettings settings;
        settings.defaultStats = stats;
        // A little below the rest height, so that the probe says touching beyond rounding.
        float height = settings.RestHeight() - 0.005f;
        AddKart(s, onRamp + normal * height - glm::vec3(0, settings.RestHeight(), 0), tilt, settings);
    });
    TestKart& k = kart();
    Step();
    ASSERT_TRUE(k.movement().IsGrounded());
    k.input->hopPressed = true;
    Step();
    glm::vec3 v = k.movement().Velocity();
    EXPECT_NEAR(glm::length(v), stats.hopHeight, 0.01f);
    EXPECT_LT(m::Angle(v, normal), 0.5f) << v.x << " " << v.y << " " << v.z;
}

// The tilt rule on given probes, for a level kart: onto the ground under it
// at once, towards the ground one step ahead by at most half a degree, and
// with no ground near towards the level alignment itself (heading +Z) at
// airborneOrientationSpeed.
TEST_F(KartDrivingTest, TheTiltRuleAlignsToTheGroundBelowAndLooksAheadByHalfADegree) {
    TestKart& k = OnFloor();
    Step();
    auto ground = [](glm::vec3 normal, bool close) {
        GroundInfo g;
        g.isCloseToGround = close;
        g.isGrounded = close;
        g.normal = normal;
        return g;
    };
    const glm::quat tilt10 = m::AngleAxis(-10, m::kRight), tilt20 = m::AngleAxis(-20, m::kRight);
    const glm::vec3 up = m::kUp;
    struct Case {
        const char* name;
        glm::quat stream;
        GroundInfo current, next;
        glm::quat expected;
    };
    const Case cases[] = {
        {"onto the ground below", m::Identity(), ground(tilt10 * up, true), ground(tilt10 * up, true), tilt10},
        {"half a degree ahead", m::Identity(), ground(up, true), ground(tilt20 * up, true),
         m::AngleAxis(-0.5f, m::kRight)},
        {"both, on a turned stream", m::Yaw(30), ground(tilt10 * up, true), ground(tilt20 * up, true),
         m::AngleAxis(-10.5f, m::kRight) * m::Yaw(30)},
        {"no ground near: towards +Z at 60 degrees/s", m::Yaw(90), ground(up, false), ground(up, false),
         m::Yaw(90 - 60 * kStep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glm::quat got = KartMovementProbe::GroundNormal(k.movement(), kStep, c.stream, c.current, c.next);
        // By the axes, not by the angle between the rotations: a float acos cannot resolve 0.01 degrees.
        EXPECT_LT(glm::distance(got * m::kUp, c.expected * m::kUp), 1e-4f);
        EXPECT_LT(glm::distance(got * m::kForward, c.expected * m::kForward), 1e-4f);
    }
}

// High in the air the stream turns the heading towards +Z; the body follows
// it by at most rotationCorrectionSpeed (3.6 degrees a step).
TEST_F(KartDrivingTest, TheBodyFollowsTheStreamByAtMostTheCorrectionSpeed) {
    struct Case {
        float orientationSpeed;  // degrees/s
        float perStep;           // of the body's heading
    };
    for (const Case& c : {Case{60, 1.2f}, Case{1000, 3.6f}}) {
        SCOPED_TRACE(c.orientationSpeed);
        LoadTrack([&](Scene& s) { AddKart(s, {0, 50, 0}, m::Yaw(90)); });
        kart().movement().airborneOrientationSpeed = c.orientationSpeed;
        Step(5);
        float heading = m::SignedAngle(m::kForward, kart().rotation() * m::kForward, m::kUp);
        EXPECT_NEAR(heading, 90 - 5 * c.perStep, 0.01f);
        TearDown();
        karts.clear();
    }
}

TEST_F(KartDrivingTest, ALandingKartKeepsNoSpeedIntoTheGround) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddKart(s, {0, 0.3f, 0});
    });
    TestKart& k = kart();
    int touching = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        if (!k.movement().CurrentGroundInfo().isCapsuleTouching) continue;
        ++touching;
        EXPECT_NEAR(k.movement().Velocity().y, 0.0f, 1e-5f) << "step " << i;
    }
    EXPECT_GT(touching, 0);
}

// The turn comes before the drive: with grip enough to take all the
// sideways speed of one step's turn, the velocity is along the nose after
// every step of a full-lock turn.
TEST_F(KartDrivingTest, TheVelocityIsDrivenAlongTheNoseAsTurnedInTheSameStep) {
    TestKart& k = OnFloor();
    k.input->acceleration = 1;
    Step(50);  // 6 units/s: 3 degrees a step leave 0.31 sideways, grip takes 1
    k.input->steering = 1;
    for (int i = 0; i < 20; ++i) {
        Step();
        ASSERT_LT(m::Angle(k.movement().Velocity(), k.rotation() * m::kForward), 0.01f) << "step " << i;
    }
}

// Rates below zero (a modifier can push a stat below zero) count as zero:
// they hold the speed, never drive it away from the target.
TEST_F(KartDrivingTest, ANegativeDragOrBrakingHoldsTheSpeedInsteadOfGrowingIt) {
    struct Case {
        const char* name;
        void (*set)(KartStats&);
        float input;  // after reaching 6 units/s
    };
    const Case cases[] = {
        {"coasting drag", [](KartStats& s) { s.coastingDrag = -5; }, 0},
        {"braking", [](KartStats& s) { s.braking = -5; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stats = ArcadeKartStats();
        c.set(stats);
        TestKart& k = OnFloor();
        k.input->acceleration = 1;
        Step(50);
        float before = k.forwardSpeed();
        k.input->acceleration = c.input;
        Step(10);
        EXPECT_NEAR(k.forwardSpeed(), before, 1e-4f);
        TearDown();
        karts.clear();
    }
    stats = ArcadeKartStats();
}

// The airborne modifier leaves the list in grounded steps only, one
// occurrence a step (nothing adds it; here a test does).
TEST_F(KartDrivingTest, TheAirborneModifierLeavesTheListOnlyInGroundedSteps) {
    AddativeKartModifier airborne;
    airborne.modifiers.topSpeed = 1;
    KartSettings settings;
    settings.defaultStats = stats;
    settings.airborneModifier = &airborne;
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddKart(s, {0, 1, 0}, m::Identity(), settings);
    });
    TestKart& k = kart();
    k.movement().AddKartModifier(&airborne);
    k.movement().AddKartModifier(&airborne);
    std::size_t count = 2;
    int airSteps = 0;
    for (int i = 0; i < 100 && count > 0; ++i) {
        Step();
        airSteps += k.movement().IsGrounded() ? 0 : 1;
        if (k.movement().IsGrounded()) --count;
        ASSERT_EQ(k.movement().currentModifiers().size(), count) << "step " << i;
    }
    EXPECT_GT(airSteps, 5) << "it fell first";
    EXPECT_EQ(count, 0u);
}

}  // namespace
