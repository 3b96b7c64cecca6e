/*
 * Checks that a transform's world position, rotation and scale follow from its own local values
 * and those of its parents. Most tests use one parent and one child and compare with values worked
 * out by hand. The last one builds two equal chains of three objects, reads one of them
 * beforehand, makes the same change to both and expects equal results. That guards the stored
 * world values: a change that fails to refresh them makes the two chains differ.
 */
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

// Turns about the y axis, with the angle in degrees.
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
    // Without rotation forward is +z and right is +x. A quarter turn takes +z to +x, and +x to -z.
    ExpectNear(parent->transform().forward(), {1, 0, 0});
    ExpectNear(parent->transform().right(), {0, 0, -1});
}

TEST_F(TransformTest, ChildWorldPoseComposesTheParentChain) {
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Yaw(90));
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 1, 1});
    // Scale comes first, then rotation, then position: (0, 1, 1) doubles to (0, 2, 2), the quarter
    // turn makes it (2, 2, 0), and adding (10, 0, 0) gives (12, 2, 0).
    ExpectNear(child->transform().position(), {12, 2, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(child->transform().forward(), {1, 0, 0});
}

TEST_F(TransformTest, SettingWorldPositionUnderARotatedParent) {
    parent->transform().SetPosition({5, 0, 5});
    parent->transform().SetRotation(Yaw(180));
    child->transform().SetPosition({5, 3, 7});
    ExpectNear(child->transform().position(), {5, 3, 7});
    // The offset from the parent is (0, 3, 2). Undoing the half turn flips the sign of z, which
    // gives the local (0, 3, -2).
    ExpectNear(child->transform().localPosition(), {0, 3, -2});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    parent->transform().SetPosition({1, 2, 3});
    child->transform().SetLocalPosition({1, 0, 0});
    // By default the world pose is kept, so with no parent left the local position becomes the
    // world one, (2, 2, 3).
    child->transform().SetParent(nullptr);
    ExpectNear(child->transform().position(), {2, 2, 3});
    EXPECT_TRUE(parent->transform().children().empty());
    child->transform().SetParent(&parent->transform(), false);
    // With false the local (2, 2, 3) stays as it is and is now read relative to the parent at (1,
    // 2, 3), so the child moves to (3, 4, 6).
    ExpectNear(child->transform().position(), {3, 4, 6});
}

// World values are kept once asked. Every kind of change to any transform
// of a three-deep chain, made after the grandchild's world values were read,
// must give exactly what a chain never read before gives (bit for bit: the
// kept values are the same operations, not an approximation).
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAboveAndBelow) {
    struct Change {
        const char* name;
        int depth;  // 0 the root, 1 the middle, 2 the leaf
        // A plain function pointer, so the lambdas below cannot capture anything; what they need
        // comes in as arguments. The second argument matters only to the re-parenting cases, as
        // the new parent.
        void (*apply)(Transform&, Transform* other);
    };
    const Change changes[] = {
        {"root local position", 0, [](Transform& t, Transform*) { t.SetLocalPosition({4, -1, 2}); }},
        {"root local rotation", 0, [](Transform& t, Transform*) { t.SetLocalRotation(Yaw(33)); }},
        {"root local scale", 0, [](Transform& t, Transform*) { t.SetLocalScale({1, 3, 0.5f}); }},
        {"middle world position", 1, [](Transform& t, Transform*) { t.SetPosition({-2, 5, 1}); }},
        {"middle world rotation", 1, [](Transform& t, Transform*) { t.SetRotation(Yaw(-70)); }},
        {"middle re-parented, world kept", 1, [](Transform& t, Transform* o) { t.SetParent(o, true); }},
        {"middle re-parented, local kept", 1, [](Transform& t, Transform* o) { t.SetParent(o, false); }},
        {"leaf pose", 2, [](Transform& t, Transform*) { t.SetPositionAndRotation({1, 1, 1}, Yaw(12)); }},
    };
    for (const Change& c : changes) {
        GameObject *root[2], *middle[2], *leaf[2], *other[2];
        // Each change gets a newly loaded scene, so no stored value or earlier change carries over
        // from the case before.
        Load([&](Scene& s) {
            for (int i = 0; i < 2; ++i) {
                other[i] = &s.CreateObject("other");
                other[i]->transform().SetPositionAndRotation({7, 0, -3}, Yaw(45));
                root[i] = &s.CreateObject("root");
                root[i]->transform().SetPositionAndRotation({1, 2, 3}, Yaw(20));
                root[i]->transform().SetLocalScale({2, 2, 2});
                middle[i] = &s.CreateObject("middle", root[i]);
                middle[i]->transform().SetLocalPosition({0, 1, 4});
                middle[i]->transform().SetLocalRotation(Yaw(-15));
                leaf[i] = &s.CreateObject("leaf", middle[i]);
                leaf[i]->transform().SetLocalPosition({3, 0, 1});
            }
        });
        // Chain 0 is read everywhere first, so it keeps its values; chain 1 is not.
        for (GameObject* o : {root[0], middle[0], leaf[0], other[0]}) {
            (void)o->transform().position();
            (void)o->transform().rotation();
            (void)o->transform().lossyScale();
        }
        for (int i = 0; i < 2; ++i) {
            // Depth picks which object of the chain is changed. Each chain has its own other
            // object, so re-parenting never puts both under the same parent, and chain 0 moves
            // under one whose world values were read before.
            GameObject* target = c.depth == 0 ? root[i] : c.depth == 1 ? middle[i] : leaf[i];
            c.apply(target->transform(), &other[i]->transform());
        }
        // The whole chain is compared, not just the changed object: those below must pick up the
        // change, and those above must keep their values.
        for (auto [kept, fresh] : {std::pair{root[0], root[1]}, {middle[0], middle[1]}, {leaf[0], leaf[1]}}) {
            const Transform &a = kept->transform(), &b = fresh->transform();
            // Compared with exact equality, not ExpectNear, so even a difference in rounding
            // between a kept value and a newly computed one fails.
            EXPECT_EQ(a.position(), b.position()) << c.name << ", " << kept->name();
            EXPECT_EQ(a.rotation(), b.rotation()) << c.name << ", " << kept->name();
            EXPECT_EQ(a.lossyScale(), b.lossyScale()) << c.name << ", " << kept->name();
            EXPECT_EQ(a.localToWorldMatrix(), b.localToWorldMatrix()) << c.name << ", " << kept->name();
        }
    }
}

}  // namespace
