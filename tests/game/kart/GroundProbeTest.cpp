// The ground probe on real geometry: a kart of the builder's layout placed
// above floors, strips and slopes, probed through the real collision world.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/kart/KartFixture.h"
#include "tests/game/kart/KartMovementProbe.h"

using namespace engine;
using namespace KartGame::KartSystems;
using namespace testing_support;
namespace m = engine::math;

namespace {

constexpr float kRadius = 0.5f;
constexpr float kTouching = kRadius + PhysicsWorld::kDefaultContactOffset;
constexpr float kGrounded = kTouching + KartMovement::k_GroundToCapsuleOffsetDistance;

class GroundProbeTest : public KartFixture {
protected:
    // Builds the scene and runs Start (a frame of no time: no fixed step).
    KartMovement& Build(std::function<void(Scene&)> ground, KartSettings settings = {}) {
        settings.capsuleRadius = kRadius;
        LoadTrack([this, ground, settings](Scene& s) {
            ground(s);
            AddKart(s, {0, 50, 0}, m::Identity(), settings);
        });
        Step(1, 0.0);
        return kart().movement();
    }
    // The probe with the kart's centre `height` above y = 0, at `velocity`.
    GroundInfo ProbeAt(float height, glm::vec3 velocity = glm::vec3(0.0f)) {
        kart().built.object->transform().SetPosition({0, height, 0});
        KartMovementProbe::SetVelocity(kart().movement(), velocity);
        return KartMovementProbe::CheckForGround(kart().movement(), kStep, m::Identity());
    }
};

TEST_F(GroundProbeTest, TheFlagsFollowTheDistanceOfTheNearestHit) {
    Build([](Scene& s) { AddFloor(s); });
    struct Case {
        const char* name;
        float height;
        bool touching, grounded, close;
    };
    const Case cases[] = {
        {"resting, within the touching distance", kTouching - 0.001f, true, true, true},
        {"between touching and grounded", (kTouching + kGrounded) / 2, false, true, true},
        {"beyond grounded, within the probe length", kGrounded + 0.2f, false, false, true},
        {"beyond the probe length", kRadius + kGrounded + 0.05f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundInfo g = ProbeAt(c.height);
        EXPECT_EQ(g.isCapsuleTouching, c.touching);
        EXPECT_EQ(g.isGrounded, c.grounded);
        EXPECT_EQ(g.isCloseToGround, c.close);
        // Four hits on the builder's diamond give a unit normal; no hit gives up as well.
        EXPECT_NEAR(glm::distance(g.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    }
}

TEST_F(GroundProbeTest, AKartRisingFastProbesFurtherThanOneAtRest) {
    Build([](Scene& s) { AddFloor(s); });
    EXPECT_FALSE(ProbeAt(2.0f).isCloseToGround);
    // The upward speed is the probe length: 3 units/s reaches 3 units (from 0.06 higher up).
    EXPECT_TRUE(ProbeAt(2.0f, {0, 3, 0}).isCloseToGround);
}

TEST_F(GroundProbeTest, TwoHitsGiveTheMeanNormalAndAVelocityLeavingSteeplyIsNotGrounded) {
    // A strip under the front and rear rays only.
    Build([](Scene& s) { AddFloor(s, {0.4f, 10}); });
    GroundInfo still = ProbeAt(kTouching - 0.001f);
    EXPECT_NEAR(glm::distance(still.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
    EXPECT_TRUE(still.isGrounded);
    // dot((0,1,0), normalise(0,1,1)) = 0.707 > 0.5; the shift of v*dt stays within the touching distance.
    GroundInfo leaving = ProbeAt(kTouching - 0.03f, {0, 1, 1});
    EXPECT_TRUE(leaving.isCapsuleTouching);
    EXPECT_FALSE(leaving.isGrounded);
    GroundInfo shallow = ProbeAt(kTouching - 0.03f, {0, 0.5f, 1});  // 0.447
    EXPECT_TRUE(shallow.isGrounded);
}

TEST_F(GroundProbeTest, ThreeHitsGiveAnUnnormalisedNormalOfTwiceTheTrianglesArea) {
    // A wide diamond: right and left 1 unit out. The floor ends short of the front ray.
    KartSettings wide;
    wide.rightRay = {1, 0, 0};
    wide.leftRay = {-1, 0, 0};
    Build([](Scene& s) { AddFloor(s, {10, 10}, {0, 0, -4.5f}); }, wide);
    GroundInfo g = ProbeAt(kTouching - 0.001f);
    // Triangle right (1,0,0), left (-1,0,0), rear (0,0,-1): area 1, so the normal is (0, 2, 0).
    glm::vec3 R(1, 0, 0), L(-1, 0, 0), B(0, 0, -1);
    glm::vec3 expected = glm::cross(B - R, L - R);
    ASSERT_NEAR(glm::length(expected), 2.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(g.normal, expected), 0.0f, 1e-4f);
    // Its length scales the airborne test: 0.287 x 2 > 0.5, though 0.287 alone is not.
    GroundInfo rising = ProbeAt(kTouching - 0.01f, {0, 0.3f, 1});
    EXPECT_TRUE(rising.isCapsuleTouching);
    EXPECT_FALSE(rising.isGrounded);
}

// The plane y = kPlaneHeight + kSlopeX x + kSlopeZ z, as one quad over
// x0..x1, z0..z1: it leans both ways and misses the origin, so a formula
// that takes the wrong hit points (or the empty record's zero point) shows.
constexpr float kPlaneHeight = -0.6f, kSlopeX = 0.2f, kSlopeZ = 0.3f;
void AddTiltedPlane(Scene& s, float x0, float x1, float z0, float z1) {
    auto y = [](float x, float z) { return kPlaneHeight + kSlopeX * x + kSlopeZ * z; };
    auto& mesh = s.CreateObject("tilted").AddComponent<MeshCollider>();
    mesh.SetMesh({{x0, y(x0, z0), z0}, {x0, y(x0, z1), z1}, {x1, y(x1, z1), z1}, {x1, y(x1, z0), z0}},
                 {0, 1, 2, 0, 2, 3});
}

TEST_F(GroundProbeTest, ThreeAndFourHitsOnATiltedPlaneGiveItsNormalScaledByTheHitArea) {
    // Rays go straight down, so a hit triangle's area is its area seen from
    // above (the builder's diamond: every triangle of three of its points is
    // 0.5, the diamond 1) divided by the plane normal's y. The cross products
    // are twice the area along the unit normal: (-kSlopeX, 1, -kSlopeZ) x
    // projected area x 2 for three hits; the mean of the four for four hits,
    // which is the diamond's area: the same vector.
    const glm::vec3 expected(-kSlopeX, 1, -kSlopeZ);
    struct Case {
        const char* missing;
        float x0, x1, z0, z1;  // the plane's extent: it ends between the missing ray and the others
    };
    const Case cases[] = {
        {"none", -2, 2, -2, 2},    {"front", -2, 2, -2, 0.5f}, {"right", -2, 0.25f, -2, 2},
        {"left", -0.25f, 2, -2, 2}, {"rear", -2, 2, -0.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.missing << " missing");
        Build([&](Scene& s) { AddTiltedPlane(s, c.x0, c.x1, c.z0, c.z1); });
        GroundInfo g = ProbeAt(0);
        ASSERT_TRUE(g.isCloseToGround);
        EXPECT_NEAR(glm::distance(g.normal, expected), 0.0f, 1e-4f) << g.normal.x << " " << g.normal.y << " "
                                                                    << g.normal.z;
        TearDown();
        karts.clear();
    }
}

// The probe looks where the kart will be: shifted by the offset plus one
// step of the velocity (0.02 s).
TEST_F(GroundProbeTest, TheProbeIsShiftedByTheOffsetAndOneStepOfTheVelocity) {
    // Ground only from z = 2.5 on: the front ray (z = 1) finds it after a shift of 1.5 to 3.5.
    Build([](Scene& s) { AddFloor(s, {10, 20}, {0, 0, 12.5f}); });
    struct Case {
        float velocityZ, offsetZ;  // shift = offset + velocity x 0.02
        bool close;
    };
    const Case cases[] = {
        {0, 0, false},      {100, 0, true},  // velocity alone: shift 2
        {0, 2, true},       {50, 1, true},   // offset alone; each half of the shift
        {50, 0, false},     {0, 1, false},   // only half of it
        {100, -2, false},                    // the offset takes the velocity's shift back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocityZ << ", offset " << c.offsetZ);
        kart().built.object->transform().SetPosition({0, kTouching - 0.001f, 0});
        KartMovementProbe::SetVelocity(kart().movement(), {0, 0, c.velocityZ});
        GroundInfo g = KartMovementProbe::CheckForGround(kart().movement(), kStep, m::Identity(), {0, 0, c.offsetZ});
        EXPECT_EQ(g.isCloseToGround, c.close);
    }
}

TEST_F(GroundProbeTest, OneHitOnASlopeGivesTheSlopesNormal) {
    const float degrees = 20;
    // Only the front ray (at z = 1) finds the slope.
    Build([&](Scene& s) { AddRamp(s, {0, 0, 0.8f}, degrees, 1, 0.4f); });
    GroundInfo g = ProbeAt(0.6f);
    ASSERT_TRUE(g.isCloseToGround);
    glm::vec3 slope = m::AngleAxis(-degrees, m::kRight) * m::kUp;
    EXPECT_NEAR(glm::distance(g.normal, slope), 0.0f, 1e-4f);
}

TEST_F(GroundProbeTest, ARayWhoseOnlyHitIsTheKartsOwnCapsuleFindsNothing) {
    // A front origin above the capsule: its ray passes through the kart's own capsule and nothing else.
    KartSettings above;
    above.frontRay = {0, 1.0f, 0};
    above.groundLayers = LayerMask::Everything();
    Build([](Scene&) {}, above);
    GroundInfo g = ProbeAt(10);
    EXPECT_FALSE(g.isCloseToGround);
    EXPECT_EQ(g.normal, glm::vec3(0, 1, 0));
    // The engine itself does report the capsule on that ray.
    RaycastHit hit;
    auto& world = scene().GetOrCreateSystem<PhysicsWorld>();
    ASSERT_TRUE(world.Raycast({kart().built.frontRay->position(), {0, -1, 0}}, hit, 1.1f, LayerMask::Everything(),
                              QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, kart().built.capsule);
}

// A drift starts only strictly between its bounds, whichever side.
TEST_F(GroundProbeTest, ADriftStartsOnlyStrictlyInsideItsAngleBounds) {
    KartMovement& k = Build([](Scene& s) { AddFloor(s); });
    GroundInfo air, ground;
    ground.isGrounded = true;
    struct Case {
        float travelDegrees;  // of the velocity from the nose, to the right
        float minAngle, maxAngle;
        KartMovement::DriftState expected;
    };
    auto angleOf = [](float degrees) {
        glm::vec3 v = m::Yaw(degrees) * m::kForward;
        v.y = 0;
        return m::SignedAngle(m::kForward, m::Normalize(v), m::kUp);
    };
    const float a = angleOf(30), b = angleOf(-30);
    using D = KartMovement::DriftState;
    const Case cases[] = {
        {30, 15, 90, D::FacingLeft},
        {30, a, 90, D::NotDrifting},
        {30, std::nextafter(a, 0.0f), 90, D::FacingLeft},
        {30, 15, a, D::NotDrifting},
        {30, 15, std::nextafter(a, 90.0f), D::FacingLeft},
        {-30, 15, 90, D::FacingRight},
        {-30, -b, 90, D::NotDrifting},
        {-30, 15, -b, D::NotDrifting},
        {-30, std::nextafter(-b, 0.0f), 90, D::FacingRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.travelDegrees << " in (" << c.minAngle << ", " << c.maxAngle << ")");
        k.DisableControl();  // back to no drift
        k.EnableControl();
        k.minDriftStartAngle = c.minAngle;
        k.maxDriftStartAngle = c.maxAngle;
        KartMovementProbe::SetVelocity(k, m::Yaw(c.travelDegrees) * m::kForward * 10.0f);
        KartMovementProbe::StartDrift(k, air, ground, m::Identity(), true);
        EXPECT_EQ(k.driftState(), c.expected);
    }
    // Not at a landing, or without the button: no drift.
    k.minDriftStartAngle = 15;
    k.maxDriftStartAngle = 90;
    k.DisableControl();
    k.EnableControl();
    KartMovementProbe::StartDrift(k, ground, ground, m::Identity(), true);
    KartMovementProbe::StartDrift(k, air, ground, m::Identity(), false);
    EXPECT_EQ(k.driftState(), KartMovement::DriftState::NotDrifting);
}

}  // namespace
