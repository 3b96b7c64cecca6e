#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

class TransformTest : public testing_support::SceneFixture {
protected:
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    void SetUp() override {
        Load([&](Scene& s) {
            parent = &s.CreateObject("parent");
            child = &s.CreateObject("child", parent);
        });
    }
};

TEST_F(TransformTest, PositiveYawTurnsForwardTowardsRight) {
    parent->transform().SetRotation(Yaw(90));
    ExpectNear(parent->transform().forward(), {1, 0, 0});
    ExpectNear(parent->transform().right(), {0, 0, -1});
}

TEST_F(TransformTest, ChildWorldPoseComposesTheParentChain) {
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Yaw(90));
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 1, 1});
    ExpectNear(child->transform().position(), {12, 2, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(child->transform().forward(), {1, 0, 0});
}

TEST_F(TransformTest, SettingWorldPositionUnderARotatedParent) {
    parent->transform().SetPosition({5, 0, 5});
    parent->transform().SetRotation(Yaw(180));
    child->transform().SetPosition({5, 3, 7});
    ExpectNear(child->transform().position(), {5, 3, 7});
    ExpectNear(child->transform().localPosition(), {0, 3, -2});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    parent->transform().SetPosition({1, 2, 3});
    child->transform().SetLocalPosition({1, 0, 0});
    child->transform().SetParent(nullptr);
    ExpectNear(child->transform().position(), {2, 2, 3});
    EXPECT_TRUE(parent->transform().children().empty());
    child->transform().SetParent(&parent->transform(), false);
    ExpectNear(child->transform().position(), {3, 4, 6});
}

}  // namespace
