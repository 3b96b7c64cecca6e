// The shared loop track as the race and scene tests use it: a kart built by
// the builder and steered by the loop driver laps it without touching a wall.
#include <gtest/gtest.h>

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

}  // namespace
