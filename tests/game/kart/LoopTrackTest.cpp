// The shared loop track as the race and scene tests use it: a kart built by
// the builder and steered by the loop driver laps it without touching a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "tests/game/kart/KartFixture.h"

using namespace engine;
using namespace KartGame::KartSystems;
using namespace testing_support;

namespace {

class LoopTrackTest : public KartFixture {};

TEST_F(LoopTrackTest, AKartLapsTheHillyLoopWithoutTouchingAWall) {
    LoopTrack track;
    LoopTrackDriver* driver = nullptr;
    LoadTrack([&](Scene& s) {
        track.Build(s);
        TestKart& k = AddKart(s, track.PointOnRoad(0), track.Heading(0));
        driver = &k.built.object->AddComponent<LoopTrackDriver>();
        driver->track = &track;
        driver->input = k.input;
    });
    EXPECT_EQ(track.triangleCount(), 20000);
    int collisions = 0;
    auto c = kart().movement().OnKartCollision.AddListener([&] { ++collisions; });
    const double lap = 2 * glm::pi<double>();
    // 942 units at 15 units/s: about 63 s, plus the start.
    for (int i = 0; i < 80 * 50 && driver->angleDriven() < lap; ++i) Step();
    EXPECT_GE(driver->angleDriven(), lap);
    EXPECT_EQ(collisions, 0);
    EXPECT_TRUE(kart().movement().IsGrounded());
    float across = glm::length(glm::vec2(kart().position().x, kart().position().z)) - track.radius;
    EXPECT_LT(std::abs(across), 1.0f) << "on the centre line";
}

TEST_F(LoopTrackTest, AKartDrivenIntoTheOuterMeshWallAtTopSpeedBouncesAndStaysInside) {
    LoopTrack track;
    track.hillHeight = 0;
    LoadTrack([&](Scene& s) {
        track.Build(s);
        AddKart(s, track.PointOnRoad(0), engine::math::Yaw(30) * track.Heading(0));  // 30 degrees outwards
    });
    TestKart& k = kart();
    int collisions = 0;
    auto c = k.movement().OnKartCollision.AddListener([&] { ++collisions; });
    k.input->acceleration = 1;
    float widest = 0;
    for (int i = 0; i < 300; ++i) {
        Step();
        widest = std::max(widest, glm::length(glm::vec2(k.position().x, k.position().z)));
    }
    EXPECT_GE(collisions, 1);
    // The wall stands at radius + 6; the capsule is 0.5 wide on either side of its centre.
    EXPECT_LT(widest, track.radius + track.width / 2 - 0.5f + 0.02f);
}

}  // namespace
