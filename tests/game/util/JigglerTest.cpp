#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/util/Jiggler.h"
#include "tests/support/SceneFixture.h"

namespace {

constexpr float kTolerance = 1e-5f;

class JigglerTest : public testing_support::SceneFixture {
protected:
    engine::GameObject* object = nullptr;
    Jiggler* jiggler = nullptr;

    void Build(const std::function<void(Jiggler&)>& configure = {}) {
        Load([&](engine::Scene& s) {
            object = &s.CreateObject("sign");
            object->transform().SetLocalPosition({1, 2, 3});
            object->transform().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
            object->transform().SetLocalScale({2, 2, 2});
            jiggler = &object->AddComponent<Jiggler>();
            if (configure) configure(*jiggler);
        });
    }
};

TEST_F(JigglerTest, TheDefaultsWobbleOnlyTheScaleByUpToOneHundredth) {
    Build();
    glm::vec3 lowest(100), highest(-100);
    // Frames of 0.01 s: the phase moves 0.1 rad a frame; 63 frames cover one full turn.
    for (int frame = 1; frame <= 70; ++frame) {
        Step(1, 0.01);
        const float phase = 0.1f * static_cast<float>(frame);
        const glm::vec3 expected = glm::vec3(2) + glm::vec3(0.1f, -0.1f, 0.1f) * std::sin(phase) * 0.1f;
        const glm::vec3 scale = object->transform().localScale();
        ASSERT_NEAR(scale.x, expected.x, kTolerance) << frame;
        ASSERT_NEAR(scale.y, expected.y, kTolerance) << frame;
        ASSERT_NEAR(scale.z, expected.z, kTolerance) << frame;
        lowest = glm::min(lowest, scale);
        highest = glm::max(highest, scale);
        // Position and rotation have zero amplitude: they stay at the start pose.
        EXPECT_EQ(object->transform().localPosition(), glm::vec3(1, 2, 3));
        EXPECT_GT(std::abs(glm::dot(object->transform().localRotation(),
                                    glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)))),
                  0.999999f);
    }
    EXPECT_NEAR(highest.x - 2, 0.01f, 1e-4f);
    EXPECT_NEAR(lowest.x - 2, -0.01f, 1e-4f);
    EXPECT_NEAR(highest.y - 2, 0.01f, 1e-4f);
    EXPECT_NEAR(lowest.y - 2, -0.01f, 1e-4f);
    // x and z swing against y.
    const glm::vec3 now = object->transform().localScale();
    EXPECT_NEAR(now.x - 2, -(now.y - 2), kTolerance);
    EXPECT_NEAR(now.x, now.z, kTolerance);
}

TEST_F(JigglerTest, PositionAndRotationSwingAboutTheStartPose) {
    Build([](Jiggler& j) {
        j.power = 1;
        j.positionJigAmount = {0, 0.5f, 0};
        j.rotationJigAmount = {0, 90, 0};
        j.jigScale = false;
        // A quarter turn of phase in one 0.02 s frame: sin = 1, the full amplitude.
        j.positionFrequency = j.rotationFrequency = static_cast<float>(M_PI / 2 / 0.02);
    });
    Step(1, 0.02);
    EXPECT_NEAR(object->transform().localPosition().y, 2.5f, kTolerance);
    EXPECT_NEAR(object->transform().localPosition().x, 1.0f, kTolerance);
    // 30° of its own plus 90° of wobble about +Y.
    const glm::quat expected = glm::angleAxis(glm::radians(120.0f), glm::vec3(0, 1, 0));
    EXPECT_GT(std::abs(glm::dot(object->transform().localRotation(), expected)), 0.999999f);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(2));
}

// Euler angles turn about z first, then x, then y: with a wobble about all
// three axes, any other order gives another rotation.
TEST_F(JigglerTest, TheRotationWobbleTurnsAboutZThenXThenY) {
    Build([](Jiggler& j) {
        j.power = 1;
        j.rotationJigAmount = {30, 60, 90};
        j.jigScale = false;
        j.rotationFrequency = static_cast<float>(M_PI / 2 / 0.02);  // sin = 1 after one frame
    });
    Step(1, 0.02);
    auto about = [](float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); };
    const glm::quat base = about(30, {0, 1, 0});
    // (a * b) turns by b first: z (90°), then x (30°), then y (60°).
    const glm::quat wobble = about(60, {0, 1, 0}) * about(30, {1, 0, 0}) * about(90, {0, 0, 1});
    const glm::quat expected = base * wobble;
    EXPECT_GT(std::abs(glm::dot(object->transform().localRotation(), expected)), 0.999999f);
    // The order matters here: x, y, z or y, x, z would land elsewhere.
    const glm::quat xyz = about(90, {0, 0, 1}) * about(60, {0, 1, 0}) * about(30, {1, 0, 0});
    const glm::quat yxz = about(90, {0, 0, 1}) * about(30, {1, 0, 0}) * about(60, {0, 1, 0});
    EXPECT_LT(std::abs(glm::dot(object->transform().localRotation(), base * xyz)), 0.99f);
    EXPECT_LT(std::abs(glm::dot(object->transform().localRotation(), base * yxz)), 0.99f);
}

TEST_F(JigglerTest, EachWobbleCanBeSwitchedOffAndPausedGameTimeHoldsIt) {
    Build([](Jiggler& j) { j.jigScale = false; });
    Step(10, 0.01);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(2));
    EXPECT_NEAR(jiggler->scaleTime, 1.0f, kTolerance);  // the phase still runs

    jiggler->jigScale = true;
    Step(1, 0.01);
    const glm::vec3 before = object->transform().localScale();
    engine.time().SetTimeScale(0);
    Step(10, 0.01);
    EXPECT_EQ(object->transform().localScale(), before);
}

TEST_F(JigglerTest, ALongRunKeepsThePhaseWithinOneTurn) {
    Build();
    Step(2000, 0.02);  // 40 s: 400 rad of phase
    EXPECT_GE(jiggler->scaleTime, 0.0f);
    EXPECT_LT(jiggler->scaleTime, 6.2832f);
    const float expected = 2 + 0.1f * std::sin(400.0f) * 0.1f;
    EXPECT_NEAR(object->transform().localScale().x, expected, 1e-4f);
}

}  // namespace
