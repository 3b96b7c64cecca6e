// Collisions on real geometry: walls with WallCollider, a corner, another
// kart, a wall within the sweep's radius, swept modifier objects, a speed
// pad, and scene data that cannot drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/kart/KartSpeedPad.h"
#include "tests/game/kart/KartFixture.h"

using namespace engine;
using namespace KartGame::KartSystems;
using namespace testing_support;
namespace m = engine::math;

namespace {

// A trigger zone whose object carries a stat modifier: doubles the top speed.
class TopSpeedZone : public Component, public KartGame::KartSystems::detail::MultipliesStats<TopSpeedZone> {
public:
    KartStats stats{1.0f};
    TopSpeedZone() { stats.topSpeed = 2; }
    const KartStats& values() const { return stats; }
};

class KartCollisionsTest : public KartFixture {
protected:
    // Constant speed once up to speed: no drag while coasting.
    KartStats stats = [] {
        KartStats s = ArcadeKartStats();
        s.coastingDrag = 0;
        return s;
    }();
    KartSettings Settings(float weight = 1) const {
        KartSettings k;
        k.defaultStats = stats;
        k.defaultStats.weight = weight;
        return k;
    }
    // Accelerates to `speed`, then coasts (at the dead zone) at that speed.
    void DriveAt(TestKart& k, float speed) {
        k.input->acceleration = 1;
        while (k.forwardSpeed() < speed - 1e-4f) Step();
        k.input->acceleration = 0.005f;
    }
};

TEST_F(KartCollisionsTest, AWallBounceKeepsTheSpeedAlongTheWallAndReturnsATenthIntoIt) {
    for (float heading : {0.0f, 30.0f}) {
        SCOPED_TRACE(heading);
        LoadTrack([&](Scene& s) {
            AddFloor(s, {400, 400});
            AddWall(s, {-50, 0, 30}, {50, 0, 30}, 2, 0.1f, 0.1f);  // thin: its face at z = 29.95
            AddKart(s, {0, 0, 0}, m::Yaw(heading), Settings());
        });
        TestKart& k = kart();
        DriveAt(k, stats.topSpeed);
        glm::vec3 before = k.movement().Velocity();
        glm::vec3 atBounce(std::numeric_limits<float>::quiet_NaN());
        int collisions = 0;
        auto c = k.movement().OnKartCollision.AddListener([&] {
            if (collisions++ == 0) atBounce = k.movement().Velocity();
        });
        float furthest = 0;
        for (int i = 0; i < 200; ++i) {
            Step();
            furthest = std::max(furthest, k.position().z);
        }
        ASSERT_GE(collisions, 1);
        EXPECT_NEAR(atBounce.x, before.x, 1e-3f) << "along the wall: kept";
        EXPECT_NEAR(atBounce.z, -0.1f * before.z, 1e-3f) << "into the wall: a tenth, back out";
        EXPECT_NEAR(atBounce.y, 0.0f, 1e-4f);
        EXPECT_LT(furthest, 29.95f) << "never through the thin wall";
        TearDown();
        karts.clear();
    }
}

TEST_F(KartCollisionsTest, ACornerPushOutTakesTheLargerPushPerAxisNotTheirSum) {
    // Two walls meeting ahead of the kart in a V, each overlapping its front
    // cap by 0.1 along its own normal, (-1,0,-1)/sqrt2 and (1,0,-1)/sqrt2.
    const float depth = 0.1f, radius = 0.5f, thickness = 0.5f;
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        // The centre of the capsule's front cap: half the length less the radius ahead.
        glm::vec3 frontCap(0, 0, Settings().capsuleLength / 2 - radius);
        for (float side : {1.0f, -1.0f}) {
            glm::vec3 normal = glm::normalize(glm::vec3(-side, 0, -1));
            glm::vec3 face = frontCap - normal * (radius - depth);
            glm::vec3 middle = face - normal * (thickness / 2);
            glm::vec3 along = glm::normalize(glm::vec3(side, 0, -1));
            AddWall(s, middle - along * 5.0f, middle + along * 5.0f, 2, thickness);
        }
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    Step();
    glm::vec3 offset = kart().movement().Movement();  // at rest, the step's displacement is the push-out
    const float push = (depth + PhysicsWorld::kDefaultContactOffset) / std::sqrt(2.0f);
    EXPECT_NEAR(std::abs(offset.x), push, 2e-3f);
    EXPECT_NEAR(offset.z, -push, 2e-3f) << "the sum would give " << -2 * push;
    EXPECT_NEAR(offset.y, 0.0f, 1e-3f);
}

TEST_F(KartCollisionsTest, AKartRunningIntoAnotherOfEqualWeightBouncesAwayAHeavierOneDrivesOn) {
    struct Case {
        float weightA, weightB;
        float bump;  // along the way back, added to A's velocity
    };
    for (const Case& c : {Case{1, 1, 10}, Case{1, 3, 12}, Case{2, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.weightA << " into " << c.weightB);
        LoadTrack([&](Scene& s) {
            AddFloor(s, {400, 400});
            AddKart(s, {0, 0, 0}, m::Identity(), Settings(c.weightA));
            AddKart(s, {0, 0, 20}, m::Identity(), Settings(c.weightB));
        });
        TestKart &a = kart(0), &b = kart(1);
        DriveAt(a, 6);
        glm::vec3 before = a.movement().Velocity();
        glm::vec3 atBump(std::numeric_limits<float>::quiet_NaN()), bAtBump(0.0f);
        int collisions = 0;
        auto conn = a.movement().OnKartCollision.AddListener([&] {
            if (collisions++ > 0) return;
            atBump = a.movement().Velocity();
            bAtBump = b.movement().Velocity();
        });
        for (int i = 0; i < 250 && collisions == 0; ++i) Step();
        ASSERT_EQ(collisions, 1);
        // Straight away from B: B stands dead ahead, so "away" is -Z; the bump is kartToKartBump + the weight gap.
        EXPECT_NEAR(atBump.z, before.z - c.bump, 1e-3f);
        EXPECT_NEAR(atBump.x, 0.0f, 1e-3f);
        EXPECT_EQ(bAtBump, glm::vec3(0.0f)) << "B is pushed only by its own sweep";
        TearDown();
        karts.clear();
    }
}

// A kart squeezed into a gap narrower than itself is pushed from one wall
// into the other, a little further each pass, so the number of push-out
// passes shows in the step's displacement. The kart floats in mid-air (no
// floor) and the boxes are walls or plain boxes.
TEST_F(KartCollisionsTest, ASqueezedKartShowsOnePushOutPassPerSolveAndOneMorePerPlainHit) {
    // The sphere-shaped capsule (radius 0.5) at x = 0 between a face at
    // x = +0.4 and one at x = -0.42, skin 0.01. Each pass replaces x by the
    // larger push from where the kart stands:
    //   pass 1 at 0:     right overlaps 0.1, left 0.08  -> -0.11
    //   pass 2 at -0.11: left overlaps 0.19             -> +0.20
    //   pass 3 at +0.20: right overlaps 0.30            -> -0.31
    //   pass 4 at -0.31: left overlaps 0.39             -> +0.40
    //   pass 5 at +0.40: right overlaps 0.50            -> -0.51
    struct Case {
        const char* name;
        bool walls;       // WallCollider on both: the sweep adds no pass
        float expectedX;  // the step's displacement across the gap
    };
    const Case cases[] = {
        {"walls: the three passes of the solve", true, -0.31f},
        {"plain boxes: the sweep meets both, one more pass each", false, -0.51f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTrack([&](Scene& s) {
            for (float face : {0.4f, -0.42f}) {
                float middle = face + (face > 0 ? 0.25f : -0.25f);
                if (c.walls) {
                    AddWall(s, {middle, 0, -5}, {middle, 0, 5}, 4, 0.5f);
                } else {
                    auto& box = s.CreateObject("box");
                    box.transform().SetPosition({middle, 2, 0});
                    box.AddComponent<BoxCollider>().size = {0.5f, 4, 10};
                }
            }
            AddKart(s, {0, 1, 0}, m::Identity(), Settings());
        });
        Step();
        EXPECT_NEAR(kart().movement().Movement().x, c.expectedX, 3e-3f);
        EXPECT_NEAR(kart().movement().Movement().z, 0.0f, 1e-3f);
        TearDown();
        karts.clear();
    }
}

// A plain box (no WallCollider) stops a kart by the push-out alone: the
// velocity loses its part into the box, nothing sends the kart back.
TEST_F(KartCollisionsTest, AKartCreepingIntoAPlainBoxStopsAtItsFace) {
    const float face = 3;
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        auto& box = s.CreateObject("box");
        box.transform().SetPosition({0, 1, face + 1});
        box.AddComponent<BoxCollider>().size = {4, 2, 2};
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    TestKart& k = kart();
    DriveAt(k, 1);
    float slowest = 0, furthest = 0;
    for (int i = 0; i < 250; ++i) {
        Step();
        slowest = std::min(slowest, k.movement().Velocity().z);
        furthest = std::max(furthest, k.position().z);
    }
    EXPECT_GT(slowest, -0.05f) << "the box sent the kart back";
    EXPECT_NEAR(k.movement().Velocity().z, 0.0f, 0.05f);
    // At rest against the face: one radius and at most a skin or a step away.
    EXPECT_NEAR(k.position().z, face - 0.5f, 0.03f);
    EXPECT_LT(furthest, face - 0.5f + 0.02f);
}

// Two karts parked side by side, near enough for each one's sweep to meet
// the other: neither comes closer, so neither is bumped.
TEST_F(KartCollisionsTest, KartsParkedWithinEachOthersSweepStayWhereTheyAre) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        // Capsules 0.2 apart, within the sweep's 0.75 of each other's centre.
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
        AddKart(s, {1.2f, 0, 0}, m::Identity(), Settings());
    });
    Step(50);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::length(kart(i).movement().Velocity()), 0.0f, 1e-4f);
    }
    EXPECT_NEAR(kart(1).position().x - kart(0).position().x, 1.2f, 1e-3f);
}

// The sweep's sphere (0.75) reaches beyond the capsule (0.5): a modifier
// zone beside a kart at rest counts while the sphere overlaps it.
TEST_F(KartCollisionsTest, AModifierZoneCountsWhileTheSweepsSphereOverlapsIt) {
    struct Case {
        float face;  // the zone's face, across from the kart's centre
        bool boosted;
    };
    for (const Case& c : {Case{0.7f, true}, Case{0.8f, false}}) {
        SCOPED_TRACE(c.face);
        LoadTrack([&](Scene& s) {
            AddFloor(s, {400, 400});
            auto& zone = s.CreateObject("zone");
            zone.transform().SetPosition({c.face + 0.5f, 0.5f, 0});
            zone.AddComponent<BoxCollider>().isTrigger = true;
            zone.AddComponent<TopSpeedZone>();
            AddKart(s, {0, 0, 0}, m::Identity(), Settings());
        });
        Step(3);
        EXPECT_EQ(kart().movement().CurrentStats().topSpeed, c.boosted ? 2 * stats.topSpeed : stats.topSpeed);
        TearDown();
        karts.clear();
    }
}

// Karts have a layer of their own, outside every kart's ground layers: a kart
// whose front probe passes over another kart is not grounded on it.
TEST_F(KartCollisionsTest, AKartAboveAnotherIsNotGroundedOnIt) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
        // Just above the other kart's top, one unit behind it: the front probe
        // (one unit ahead) looks straight down onto the other kart, no closer than
        // a kart resting on the road is to its road.
        AddKart(s, {0, 2 * KartSettings{}.capsuleRadius + 0.001f, -1}, m::Identity(), Settings());
    });
    TestKart &below = kart(0), &above = kart(1);
    Step();
    EXPECT_TRUE(below.movement().IsGrounded());
    EXPECT_FALSE(above.movement().IsGrounded()) << "grounded on the other kart";
    EXPECT_LT(above.movement().Velocity().y, 0.0f) << "it falls";
}

TEST_F(KartCollisionsTest, AWallWithinTheSweepsRadiusIsSeenThroughTheRayBelowAndRaisesNoCollision) {
    // The wall's face 0.6 from the kart's centre line: clear of the capsule
    // (radius 0.5), inside the sweep's sphere (0.75) from the start.
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddWall(s, {0.85f, 0, -50}, {0.85f, 0, 50}, 2, 0.5f);
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    TestKart& k = kart();
    int collisions = 0;
    auto c = k.movement().OnKartCollision.AddListener([&] { ++collisions; });
    k.input->acceleration = 1;
    StepSeconds(2);
    EXPECT_EQ(collisions, 0) << "the wall saw the floor's normal";
    EXPECT_NEAR(k.forwardSpeed(), 2 * stats.acceleration, 1e-3f) << "and left the velocity alone";
    EXPECT_NEAR(k.position().x, 0.0f, 1e-3f);
}

TEST_F(KartCollisionsTest, AModifierObjectMetByTheSweepCountsInTheNextNormalStepOnly) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        auto& zone = s.CreateObject("zone");
        zone.transform().SetPosition({1.0f, 0.5f, 0});  // its face at x = 0.5, within the sweep's 0.75
        zone.AddComponent<BoxCollider>().isTrigger = true;
        zone.AddComponent<TopSpeedZone>();
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    TestKart& k = kart();
    const float base = stats.topSpeed, boosted = 2 * stats.topSpeed;
    std::vector<float> seen;
    Step();
    seen.push_back(k.movement().CurrentStats().topSpeed);  // folded before its own sweep
    Step();
    seen.push_back(k.movement().CurrentStats().topSpeed);
    k.movement().ForceMove({50, 0, 0}, m::Identity());
    Step();  // the teleport step: no fold
    seen.push_back(k.movement().CurrentStats().topSpeed);
    Step();  // folds what the last normal sweep met; meets nothing now
    seen.push_back(k.movement().CurrentStats().topSpeed);
    Step();
    seen.push_back(k.movement().CurrentStats().topSpeed);
    EXPECT_EQ(seen, (std::vector<float>{base, boosted, boosted, boosted, base}));
    EXPECT_EQ(k.movement().currentModifiers().size(), 0u) << "one-step modifiers leave the list";
}

TEST_F(KartCollisionsTest, ASpeedPadRaisesTheTopSpeedForItsDurationThroughTheRealTrigger) {
    KartSpeedPad* pad = nullptr;
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        auto& padObject = s.CreateObject("pad");
        padObject.transform().SetPosition({0, 0.25f, 40});
        auto& volume = padObject.AddComponent<BoxCollider>();
        volume.size = {6, 0.5f, 2};
        volume.isTrigger = true;
        pad = &padObject.AddComponent<KartSpeedPad>();
        pad->boostStats.modifiers.topSpeed = 1.5f;
        pad->duration = 1;
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    TestKart& k = kart();
    k.input->acceleration = 1;
    int boostedSteps = 0;
    float fastest = 0;
    for (int i = 0; i < 600; ++i) {
        Step();
        boostedSteps += k.movement().CurrentStats().topSpeed > stats.topSpeed ? 1 : 0;
        fastest = std::max(fastest, k.forwardSpeed());
    }
    EXPECT_NEAR(boostedSteps, 50, 2) << "1 s of 0.02 s steps";
    // 50 steps at 6 units/s^2 from 15: about 6 units/s more, capped by 22.5.
    EXPECT_GT(fastest, stats.topSpeed + 5);
    EXPECT_NEAR(k.forwardSpeed(), stats.topSpeed, 1e-3f) << "back to the kart's own top speed";
}

TEST_F(KartCollisionsTest, SceneDataThatCannotDriveGivesOneWarningAndAKartThatStandsStill) {
    struct Case {
        const char* name;
        std::function<void(KartSettings&)> settings;
        std::function<void(TestKart&)> input;
        const char* warning;  // part of the one warning
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"no input", {}, [](TestKart& k) { k.movement().input = nullptr; }, "no drive input"},
        {"NaN acceleration", {}, [&](TestKart& k) { k.input->acceleration = nan; }, "not a finite number"},
        {"infinite steering", {}, [&](TestKart& k) { k.input->steering = inf; }, "not a finite number"},
        {"top speed 0", [](KartSettings& s) { s.defaultStats.topSpeed = 0; }, {}, "top speed of 0"},
        {"NaN stat", [&](KartSettings& s) { s.defaultStats.grip = nan; }, {}, "finite number"},
        {"capsule radius 0", [](KartSettings& s) { s.capsuleRadius = 0; }, {}, "capsule radius of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KartSettings settings = Settings();
        if (c.settings) c.settings(settings);
        LoadTrack([&](Scene& s) {
            AddFloor(s, {400, 400});
            TestKart& k = AddKart(s, {0, 0, 0}, m::Identity(), settings);
            if (c.input) c.input(k);
        });
        TestKart& k = kart();
        if (k.input) k.input->acceleration = std::isnan(k.input->acceleration) ? k.input->acceleration : 1;
        glm::vec3 start = k.position();
        Step(100);
        EXPECT_EQ(k.position(), start);
        EXPECT_EQ(k.movement().Velocity(), glm::vec3(0.0f));
        auto warnings = log.texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(settings.name), std::string::npos) << "names the kart";
        TearDown();
        karts.clear();
        log.Clear();
    }
}

TEST_F(KartCollisionsTest, ASeventeenthModifierIsRefusedWithOneError) {
    LoadTrack([&](Scene& s) {
        AddFloor(s, {400, 400});
        AddKart(s, {0, 0, 0}, m::Identity(), Settings());
    });
    Step();
    AddativeKartModifier plusOne;
    plusOne.modifiers.topSpeed = 1;
    for (int i = 0; i < 20; ++i) kart().movement().AddKartModifier(&plusOne);
    EXPECT_EQ(kart().movement().currentModifiers().size(), KartMovement::k_ModifierCapacity);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    Step();
    EXPECT_EQ(kart().movement().CurrentStats().topSpeed, stats.topSpeed + 16);
    for (int i = 0; i < 20; ++i) kart().movement().RemoveKartModifier(&plusOne);
}

}  // namespace
