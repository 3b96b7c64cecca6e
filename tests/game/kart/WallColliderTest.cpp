// The wall's answer to a kart running into it, worked out by hand for a
// wall whose normal is -Z (the kart comes from -Z).
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "game/kart/IKartInfo.h"
#include "game/kart/WallCollider.h"

using namespace KartGame::KartSystems;
namespace m = engine::math;

namespace {

// The colliding kart as the wall reads it: plain values.
struct KartState : IKartInfo {
    glm::vec3 velocity{0.0f};
    bool grounded = false;
    GroundInfo ground;
    KartStats stats;
    glm::vec3 Position() const override { return glm::vec3(0.0f); }
    glm::quat Rotation() const override { return m::Identity(); }
    const KartStats& CurrentStats() const override { return stats; }
    glm::vec3 Velocity() const override { return velocity; }
    glm::vec3 Movement() const override { return glm::vec3(0.0f); }
    float LocalSpeed() const override { return velocity.z; }
    bool IsGrounded() const override { return grounded; }
    GroundInfo CurrentGroundInfo() const override { return ground; }
};

TEST(WallColliderTest, OnlyTheVelocityIntoASteepWallIsTurnedBackScaledByBounciness) {
    struct Case {
        const char* name;
        glm::vec3 velocity;
        glm::vec3 normal;
        bool grounded;
        glm::vec3 groundNormal;
        glm::vec3 expected;
    };
    const glm::vec3 wall(0, 0, -1);
    const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, -1));  // ground rising towards the wall
    const Case cases[] = {
        {"head-on", {0, 0, 10}, wall, false, {}, {0, 0, -1}},
        {"at an angle: along the wall kept", {3, 0, 10}, wall, false, {}, {3, 0, -1}},
        {"a normal with |y| 0.2 is still a wall", {0, 0, 10}, glm::vec3(0, 0.2f, -std::sqrt(0.96f)), false, {},
         glm::vec3(0, 0, 10) - m::Project({0, 0, 10}, glm::vec3(0, 0.2f, -std::sqrt(0.96f))) * 1.1f},
        {"a floor is no wall", {0, -2, 10}, {0, 1, 0}, true, {0, 1, 0}, {0, -2, 10}},
        {"a ramp is no wall", {0, 0, 10}, glm::normalize(glm::vec3(0, 1, -1)), false, {}, {0, 0, 10}},
        {"leaving the wall: not sent back in", {0, 0, -4}, wall, false, {}, {0, 0, -4}},
        {"grounded: flattened onto the ground first", {0, 0, 10}, wall, true, slope,
         m::ProjectOnPlane({0, 0, 10}, slope) - m::Project(m::ProjectOnPlane({0, 0, 10}, slope), wall) * 1.1f},
    };
    WallCollider collider;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KartState kart;
        kart.velocity = c.velocity;
        kart.grounded = c.grounded;
        kart.ground.normal = c.groundNormal;
        engine::RaycastHit hit;
        hit.normal = c.normal;
        glm::vec3 v = collider.ModifyVelocity(kart, hit);
        EXPECT_NEAR(glm::distance(v, c.expected), 0.0f, 1e-5f) << v.x << " " << v.y << " " << v.z;
    }
}

}  // namespace
