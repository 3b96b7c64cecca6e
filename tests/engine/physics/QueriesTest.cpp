// Queries on real Bullet shapes with answers worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace physics_test;
using testing::FloatNear;

namespace {

constexpr float kTol = 1e-3f;
const glm::vec3 kUp(0, 1, 0), kDown(0, -1, 0);

class QueriesTest : public PhysicsFixture {};

// ---- rays -----------------------------------------------------------------

TEST_F(QueriesTest, RayOntoAFloorGivesDistancePointAndNormal) {
    struct Case {
        const char* floor;
        glm::vec3 origin, direction;
        float distance;
        glm::vec3 normal;
    };
    // A mesh floor at y = 0 and, elsewhere, the top of a box at y = 0.
    Plane("mesh floor", {0, 0, 0}, 10, 4);
    Box("box floor", {50, -1, 0}, {10, 2, 10});
    const Case cases[] = {
        {"mesh floor", {1, 5, 2}, kDown, 5, kUp},
        {"mesh floor", {1, 5, 2}, {0, -2, 0}, 5, kUp},       // direction need not be unit length
        {"mesh floor", {1, -3, 2}, kUp, 3, kDown},           // from below: the normal faces the ray
        {"mesh floor", {0, 4, -4}, {0, -1, 1}, 4 * std::sqrt(2.0f), kUp},
        {"box floor", {50, 2.5f, 1}, kDown, 2.5f, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.floor) + " from y " + std::to_string(c.origin.y));
        RaycastHit hit;
        ASSERT_TRUE(world->Raycast({c.origin, c.direction}, hit, 100, LayerMask::Everything(),
                                   QueryTriggerInteraction::Ignore));
        EXPECT_EQ(hit.collider->gameObject().name(), c.floor);
        EXPECT_THAT(hit.distance, FloatNear(c.distance, kTol));
        EXPECT_THAT(hit.normal, Near3(c.normal, kTol));
        EXPECT_THAT(hit.point, Near3(c.origin + glm::normalize(c.direction) * c.distance, kTol));
    }
}

TEST_F(QueriesTest, RayBeyondItsLengthOrWithoutDirectionFindsNothing) {
    Plane("floor", {0, 0, 0}, 10);
    RaycastHit hit;
    hit.distance = 123;
    EXPECT_FALSE(world->Raycast({{0, 5, 0}, kDown}, hit, 4.9f, LayerMask::Everything(),
                                QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.distance, 123) << "a miss leaves the record alone";
    EXPECT_FALSE(world->Raycast({{0, 5, 0}, {0, 0, 0}}, hit, 100, LayerMask::Everything(),
                                QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(world->Raycast({{0, 5, 0}, kDown}, hit, 5.1f, LayerMask::Everything(),
                               QueryTriggerInteraction::Ignore));
    // Broken input finds nothing rather than upsetting the world.
    const float nan = std::nanf("");
    std::array<RaycastHit, 8> hits;
    std::array<Collider*, 8> found;
    EXPECT_EQ(RayAll({nan, 5, 0}, kDown, hits), 0);
    EXPECT_EQ(RayAll({0, 5, 0}, {0, -INFINITY, 0}, hits), 0);
    EXPECT_EQ(world->SphereCastAll({{0, nan, 0}, kDown}, 1, hits, 10, LayerMask::Everything(),
                                   QueryTriggerInteraction::Ignore),
              0);
    EXPECT_EQ(world->OverlapCapsule({0, 0, 0}, {nan, 0, 0}, 1, found, LayerMask::Everything(),
                                    QueryTriggerInteraction::Ignore),
              0);
    EXPECT_EQ(RayAll({0, 5, 0}, kDown, hits, INFINITY), 1) << "an endless ray is a long one";
}

TEST_F(QueriesTest, RayStartingInsideASolidDoesNotReportIt) {
    // Behind each enclosing shape, a target box whose near face is at x = 5.
    Box("target", {6, 0, 0}, {2, 2, 2});
    auto& box = Box("box", {0, 0, 0}, {2, 2, 2});
    std::array<RaycastHit, 8> hits;
    int n = RayAll({0.2f, 0.1f, 0}, {1, 0, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "target");
    EXPECT_THAT(hits[0].distance, FloatNear(4.8f, kTol));

    box.SetEnabled(false);
    auto& sphere = Sphere("sphere", {0, 0, 0}, 1);
    n = RayAll({0.2f, 0.1f, 0}, {1, 0, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "target");

    sphere.SetEnabled(false);
    Capsule("capsule", {0, 0, 0}, 0.5f, 3, 0);  // along X, reaching to x = 1.5
    n = RayAll({1.2f, 0.1f, 0}, {1, 0, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "target");
    EXPECT_THAT(hits[0].distance, FloatNear(3.8f, kTol));

    // From outside, the same capsule is hit at its cap.
    n = RayAll({-3, 0, 0}, {1, 0, 0}, hits);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "capsule");
    EXPECT_THAT(hits[0].distance, FloatNear(1.5f, kTol));
    EXPECT_THAT(hits[0].normal, Near3(glm::vec3(-1, 0, 0), kTol));
}

TEST_F(QueriesTest, RampNormalIsTheTiltedSurfaceNormal) {
    // A mesh ramp tilted 20 degrees about X and a box ramp tilted 35 degrees.
    for (float degrees : {20.0f, 35.0f}) {
        SCOPED_TRACE(degrees);
        glm::quat tilt = Pitch(degrees);
        glm::vec3 expectedNormal = tilt * kUp;
        glm::vec3 origin(0.3f, 6, 0.7f);
        RaycastHit hit;
        if (degrees == 20.0f) {
            auto& ramp = Plane("ramp", {0, 0, 0}, 10, 3, tilt);
            ASSERT_TRUE(world->Raycast({origin, kDown}, hit, 100, LayerMask::Everything(),
                                       QueryTriggerInteraction::Ignore));
            ramp.SetEnabled(false);
        } else {
            // Top face through the origin: the box's centre lies half its height below, along the tilt.
            Box("ramp", -expectedNormal * 0.5f, {20, 1, 20}, tilt);
            ASSERT_TRUE(world->Raycast({origin, kDown}, hit, 100, LayerMask::Everything(),
                                       QueryTriggerInteraction::Ignore));
        }
        EXPECT_THAT(hit.normal, Near3(expectedNormal, kTol));
        // The plane through the origin with that normal: y = -(n.x x + n.z z) / n.y.
        float surfaceY = -(expectedNormal.x * origin.x + expectedNormal.z * origin.z) / expectedNormal.y;
        EXPECT_THAT(hit.distance, FloatNear(origin.y - surfaceY, kTol));
    }
}

TEST_F(QueriesTest, MoreThanEightCollidersAlongARayGiveTheEightNearest) {
    for (int i = 0; i < 12; ++i) Box("box" + std::to_string(i), {2.0f + 3.0f * i, 0, 0}, {1, 1, 1});
    std::array<RaycastHit, 8> eight;
    ASSERT_EQ(RayAll({0, 0, 0}, {1, 0, 0}, eight, 1000), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(eight[i].collider->gameObject().name(), "box" + std::to_string(i));
        EXPECT_THAT(eight[i].distance, FloatNear(1.5f + 3.0f * i, kTol));
    }
    std::array<RaycastHit, 16> sixteen;
    EXPECT_EQ(RayAll({0, 0, 0}, {1, 0, 0}, sixteen, 1000), 12);
    std::array<RaycastHit, 0> none;
    EXPECT_EQ(RayAll({0, 0, 0}, {1, 0, 0}, none, 1000), 0);
}

TEST_F(QueriesTest, AMeshIsOneHitPerRayEvenOnASharedEdge) {
    // The ray passes exactly through the diagonal shared by two triangles.
    Plane("floor", {0, 0, 0}, 1, 1);
    std::array<RaycastHit, 8> hits;
    EXPECT_EQ(RayAll({0, 3, 0}, kDown, hits), 1);
}

TEST_F(QueriesTest, LayerMasksAndTheTriggerChoiceDecideWhatIsSeen) {
    Layers::SetName(8, "Kart");
    Box("default", {0, 0, 2}, {1, 1, 1});
    Box("kart", {0, 0, 4}, {1, 1, 1}, glm::quat(1, 0, 0, 0), 8);
    Box("trigger", {0, 0, 6}, {1, 1, 1}).isTrigger = true;
    auto names = [&](LayerMask mask, QueryTriggerInteraction q) {
        std::array<RaycastHit, 8> hits;
        int n = world->RaycastAll({{0, 0, 0}, {0, 0, 1}}, hits, 100, mask, q);
        std::string out;
        for (int i = 0; i < n; ++i) out += hits[i].collider->gameObject().name() + " ";
        return out;
    };
    using Q = QueryTriggerInteraction;
    EXPECT_EQ(names(LayerMask::Everything(), Q::Ignore), "default kart ");
    EXPECT_EQ(names(LayerMask::Everything(), Q::Collide), "default kart trigger ");
    EXPECT_EQ(names(LayerMask::GetMask({"Default"}), Q::Collide), "default trigger ");
    EXPECT_EQ(names(LayerMask::GetMask({"Kart"}), Q::Collide), "kart ");
    EXPECT_EQ(names(LayerMask::GetMask({"Kart", "Default"}), Q::Ignore), "default kart ");
    EXPECT_EQ(names(LayerMask::GetMask({"no such layer"}), Q::Collide), "");
    EXPECT_EQ(names(LayerMask::Nothing(), Q::Collide), "");

    // The same choices hold for sweeps and overlaps.
    std::array<RaycastHit, 8> hits;
    EXPECT_EQ(world->SphereCastAll({{0, 0, 0}, {0, 0, 1}}, 0.25f, hits, 100, LayerMask::GetMask({"Default"}),
                                   Q::Ignore),
              1);
    std::array<Collider*, 8> overlaps;
    EXPECT_EQ(world->OverlapCapsule({0, 0, 0}, {0, 0, 7}, 0.3f, overlaps, LayerMask::Everything(), Q::Collide), 3);
    EXPECT_EQ(world->OverlapCapsule({0, 0, 0}, {0, 0, 7}, 0.3f, overlaps, LayerMask::Layer(8), Q::Collide), 1);
    Layers::ResetNames();
}

TEST_F(QueriesTest, LayerTableKeepsDefaultAndRefusesClashes) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_FALSE(Layers::SetName(0, "Ground")) << "layer 0 stays Default";
    EXPECT_TRUE(Layers::SetName(9, "Ground"));
    EXPECT_FALSE(Layers::SetName(10, "Ground")) << "a name belongs to one layer";
    EXPECT_FALSE(Layers::SetName(32, "Far"));
    EXPECT_EQ(Layers::NameToLayer("Ground"), 9);
    EXPECT_EQ(Layers::LayerToName(9), "Ground");
    EXPECT_EQ(LayerMask::GetMask({"Default", "Ground"}).value, (1u << 0) | (1u << 9));
    EXPECT_FALSE(LayerMask::Everything().Contains(32));
    Layers::ResetNames();
    EXPECT_EQ(Layers::NameToLayer("Ground"), -1);
}

// ---- sphere sweeps ----------------------------------------------------------

TEST_F(QueriesTest, SphereSweepIntoAWallStopsAtTheWall) {
    // A box wall whose near face is at z = 9.5 and, beside it, a mesh wall at z = 10.
    Box("box wall", {0, 0, 10}, {4, 4, 1});
    Plane("mesh wall", {20, 0, 10}, 2, 2, Pitch(90));
    struct Case {
        glm::vec3 origin, direction;
        const char* wall;
        float face;  // z of the surface that is hit
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "box wall", 9.5f},
        {{0.5f, 1, 0}, {0, 0, 3}, "box wall", 9.5f},
        {{20, 0, 0}, {0, 0, 1}, "mesh wall", 10},
    };
    const float radius = 0.75f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        std::array<RaycastHit, 8> hits;
        int n = world->SphereCastAll({c.origin, c.direction}, radius, hits, 50, LayerMask::Everything(),
                                     QueryTriggerInteraction::Ignore);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(hits[0].collider->gameObject().name(), c.wall);
        EXPECT_THAT(hits[0].distance, FloatNear(c.face - radius - c.origin.z, 2e-3f));
        EXPECT_THAT(hits[0].normal, Near3(glm::vec3(0, 0, -1), kTol)) << "out of the wall";
        EXPECT_THAT(hits[0].point.z, FloatNear(c.face, 2e-3f));
    }
    // Too short to reach: nothing.
    std::array<RaycastHit, 8> hits;
    EXPECT_EQ(world->SphereCastAll({{0, 0, 0}, {0, 0, 1}}, radius, hits, 8.7f, LayerMask::Everything(),
                                   QueryTriggerInteraction::Ignore),
              0);
}

TEST_F(QueriesTest, SphereSweepNormalsFollowTheContactNotTheSweep) {
    // Off-centre onto a ball: the normal is radial, from the ball to the sweep's centre.
    Sphere("ball", {0, 0, 10}, 1);
    std::array<RaycastHit, 8> hits;
    int n = world->SphereCastAll({{1, 0, 0}, {0, 0, 1}}, 0.5f, hits, 20, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 1);
    // Contact when the centres are 1.5 apart: (z - 10)^2 + 1 = 2.25.
    const float z = 10 - std::sqrt(1.25f);
    EXPECT_THAT(hits[0].distance, FloatNear(z, 2e-3f));
    const glm::vec3 radial = (glm::vec3(1, 0, z) - glm::vec3(0, 0, 10)) / 1.5f;
    EXPECT_THAT(hits[0].normal, Near3(radial, 2e-3f));
    EXPECT_THAT(hits[0].point, Near3(glm::vec3(0, 0, 10) + radial, 2e-3f));

    // At 45 degrees into a wide wall: the normal is the wall's, the distance along the sweep.
    Box("wide wall", {100, 0, 10}, {40, 4, 1});  // near face at z = 9.5
    n = world->SphereCastAll({{100, 0, 0}, {1, 0, 1}}, 0.75f, hits, 30, LayerMask::Everything(),
                             QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 1);
    EXPECT_THAT(hits[0].distance, FloatNear((9.5f - 0.75f) * std::sqrt(2.0f), 2e-3f));
    EXPECT_THAT(hits[0].normal, Near3(glm::vec3(0, 0, -1), kTol));
}

TEST_F(QueriesTest, SphereSweepStartingInsideAWallHitsItAtDistanceZero) {
    Box("box wall", {0, 0, 10}, {4, 4, 1});                  // near face at z = 9.5
    Plane("mesh wall", {20, 0, 10}, 2, 2, Pitch(90));        // at z = 10
    Box("behind", {0, 0, 20}, {4, 4, 1});                    // further along, face at z = 19.5
    struct Case {
        glm::vec3 origin;
        const char* wall;
    };
    const Case cases[] = {{{0, 0, 9.0f}, "box wall"}, {{0, 0, 10.0f}, "box wall"}, {{20, 0, 9.6f}, "mesh wall"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wall) + " at z " + std::to_string(c.origin.z));
        std::array<RaycastHit, 8> hits;
        int n = world->SphereCastAll({c.origin, {0, 0, 1}}, 0.75f, hits, 15, LayerMask::Everything(),
                                     QueryTriggerInteraction::Ignore);
        ASSERT_GE(n, 1);
        EXPECT_EQ(hits[0].collider->gameObject().name(), c.wall);
        EXPECT_EQ(hits[0].distance, 0.0f);
        EXPECT_NEAR(glm::length(hits[0].normal), 1.0f, kTol);
        for (int i = 1; i < n; ++i) EXPECT_NE(hits[i].collider, hits[0].collider) << "reported once only";
        if (c.origin.x == 0) {
            ASSERT_EQ(n, 2);
            EXPECT_EQ(hits[1].collider->gameObject().name(), "behind");
            EXPECT_THAT(hits[1].distance, FloatNear(19.5f - 0.75f - c.origin.z, 2e-3f));
        }
    }
}

TEST_F(QueriesTest, SphereSweepAlongAFloorItRestsOnReportsTheFloorAtZero) {
    // The kart's case: a sphere of 0.75 around a centre 0.5 above the road.
    Plane("road", {0, 0, 0}, 20, 8);
    std::array<RaycastHit, 8> hits;
    int n = world->SphereCastAll({{0, 0.5f, 0}, {0, 0, 1}}, 0.75f, hits, 3, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_THAT(hits[0].normal, Near3(kUp, kTol));
    EXPECT_THAT(hits[0].point.y, FloatNear(0.0f, kTol));
    // A sweep without direction still reports what it starts in.
    n = world->SphereCastAll({{0, 0.5f, 0}, {0, 0, 0}}, 0.75f, hits, 3, LayerMask::Everything(),
                             QueryTriggerInteraction::Ignore);
    EXPECT_EQ(n, 1);
}

// ---- capsule overlaps and separation --------------------------------------

TEST_F(QueriesTest, CapsuleInACornerOverlapsBothWalls) {
    Plane("floor", {0, -0.6f, 0}, 20, 2);       // below the capsule, not touching
    Box("wall x", {1.5f, 0, 0}, {1, 4, 8});     // inner face at x = 1
    Box("wall z", {0, 0, 1.5f}, {8, 4, 1});     // inner face at z = 1
    std::array<Collider*, 8> found;
    auto overlapping = [&](glm::vec3 centre) {
        // A kart-like capsule lying along Z, radius 0.5, segment half length 0.5.
        int n = world->OverlapCapsule(centre - glm::vec3(0, 0, 0.5f), centre + glm::vec3(0, 0, 0.5f), 0.5f, found,
                                      LayerMask::Everything(), QueryTriggerInteraction::Ignore);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(found[i]->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(overlapping({0.7f, 0, 0.4f}), (std::vector<std::string>{"wall x", "wall z"}));
    EXPECT_EQ(overlapping({0.7f, 0, -2}), (std::vector<std::string>{"wall x"}));
    EXPECT_EQ(overlapping({-2, 0, -2}), std::vector<std::string>{});
    EXPECT_EQ(overlapping({-2, -0.3f, -2}), (std::vector<std::string>{"floor"}));
}

// Meshes are tested against capsules and spheres exactly (not by Bullet's
// GJK): overlapping at the radius, not a hair beyond, in the mesh's own pose.
TEST_F(QueriesTest, MeshOverlapIsExactAtTheRadiusWhateverTheMeshsPose) {
    auto& floor = Plane("floor", {0, 0, 0}, 10, 4);
    auto& wall = Plane("wall", {0, 0, 20}, 10, 4);  // turned up to face -Z: the plane z = 20
    wall.transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    std::array<Collider*, 8> found;
    auto overlaps = [&](glm::vec3 a, glm::vec3 b, float r) {
        int n = world->OverlapCapsule(a, b, r, found, LayerMask::Everything(), QueryTriggerInteraction::Ignore);
        return n == 1 ? found[0]->gameObject().name() : std::to_string(n);
    };
    const float r = 0.5f, e = 1e-3f;
    EXPECT_EQ(overlaps({1, r - e, 1}, {1, r - e, 3}, r), "floor");
    EXPECT_EQ(overlaps({1, r + e, 1}, {1, r + e, 3}, r), "0");
    EXPECT_EQ(overlaps({1, 3, 20 - r + e}, {1, 3, 18}, r), "wall");
    EXPECT_EQ(overlaps({1, 3, 20 - r - e}, {1, 3, 18}, r), "0");
    // A sphere sweep starting sunk into the wall: distance 0, normal out of the wall's face towards the sphere.
    std::array<RaycastHit, 8> hits;
    int n = world->SphereCastAll({{1, 3, 19.8f}, {0, 0, -1}}, 0.75f, hits, 1, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider, &wall);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_THAT(hits[0].normal, Near3(glm::vec3(0, 0, -1), kTol));
    EXPECT_THAT(hits[0].point, Near3(glm::vec3(1, 3, 20), kTol));
    (void)floor;
}

TEST_F(QueriesTest, InsideAQueryBatchTheWorldIsSyncedOnceAndMovesShowAfterIt) {
    auto& ball = Sphere("ball", {0, 0, 10}, 1);
    RaycastHit hit;
    auto distance = [&] {
        return world->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100, LayerMask::Everything(),
                              QueryTriggerInteraction::Ignore)
                   ? hit.distance
                   : -1.0f;
    };
    {
        PhysicsWorld::QueryBatch batch(*world);
        ball.transform().SetPosition({0, 0, 20});  // before the batch's first query: seen
        EXPECT_THAT(distance(), FloatNear(19, kTol));
        ball.transform().SetPosition({0, 0, 30});
        {
            PhysicsWorld::QueryBatch inner(*world);
            EXPECT_THAT(distance(), FloatNear(19, kTol)) << "the outer batch holds";
        }
        EXPECT_THAT(distance(), FloatNear(19, kTol));
    }
    EXPECT_THAT(distance(), FloatNear(29, kTol)) << "after the batch, every query syncs again";
}

// A mesh at the world's origin is tested for rays by our own walk of its tree
// (Bullet's ray-triangle test on the triangles under the ray's box); a mesh
// anywhere else by Bullet's own ray test. The same bumpy mesh at both places
// must give the same answers for the same rays: straight down, slanting,
// along the surface, through shared edges and corners, from on the surface.
TEST_F(QueriesTest, ARayFindsTheSameHitsOnAMeshAtTheOriginAsElsewhere) {
    const glm::vec3 elsewhere{64, 0, 0};
    std::vector<glm::vec3> v;
    std::vector<std::uint32_t> idx;
    constexpr int kCells = 8;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            v.push_back({-4.0f + x, static_cast<float>((x * 3 + z * 5) % 4) / 8.0f, -4.0f + z});
    auto at = [](int x, int z) { return static_cast<std::uint32_t>(z * (kCells + 1) + x); };
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x)
            idx.insert(idx.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    for (glm::vec3 place : {glm::vec3(0.0f), elsewhere})
        Object(place == elsewhere ? "elsewhere" : "origin", place).AddComponent<MeshCollider>().SetMesh(v, idx);

    struct Ray3 {
        glm::vec3 origin, direction;
        float length;
    };
    std::vector<Ray3> rays = {
        {{0.5f, 2, 0.25f}, {0, -1, 0}, 5},        // straight down inside a cell
        {{1, 2, 1}, {0, -1, 0}, 5},               // onto a corner four cells share
        {{1.5f, 2, 1.5f}, {0, -1, 0}, 5},         // onto a cell's diagonal
        {{2, 2, -0.5f}, {0, -1, 0}, 5},           // onto an edge two cells share
        {{-3.5f, 1, -3.5f}, {1, -0.3f, 1}, 12},   // slanting over several cells
        {{-5, 0.2f, 0.5f}, {1, 0, 0}, 12},        // along the surface, through the bumps
        {{0.5f, 2, 0.5f}, {0, 1, 0}, 5},          // away from the mesh: nothing
        {{0.5f, 2, 0.5f}, {0, -1, 0}, 1.5f},      // ends short of the surface: nothing
        {{6, 2, 0}, {0, -1, 0}, 5},               // beside the mesh: nothing
    };
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((seed >> 40) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < 200; ++i)
        rays.push_back({{next() * 10 - 5, next() * 3, next() * 10 - 5}, {next() - 0.5f, -next(), next() - 0.5f},
                        1 + next() * 6});
    // Short rays in small steps, as a kart's probes go: a mesh remembers the
    // triangles around such rays and answers the next ones from them, so
    // these also cross from one remembered neighbourhood into the next,
    // over the mesh's first triangle too.
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 at{-3.95f + 0.027f * i, 0.9f, -3.9f + 0.025f * i};
        for (glm::vec3 corner : {glm::vec3(0.6f, 0, 0), glm::vec3(-0.6f, 0, 0), glm::vec3(0, 0, 0.8f)})
            rays.push_back({at + corner, {0.02f * next(), -1, 0.02f * next()}, 1.2f});
    }
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const Ray3& r = rays[i];
        SCOPED_TRACE("ray " + std::to_string(i));
        std::array<RaycastHit, 2> here{}, there{};
        const int n = RayAll(r.origin, r.direction, here, r.length);
        const int m = RayAll(r.origin + elsewhere, r.direction, there, r.length);
        ASSERT_EQ(n, m);
        ASSERT_LE(n, 1);
        if (n == 0) continue;
        EXPECT_EQ(here[0].collider->gameObject().name(), "origin");
        EXPECT_EQ(there[0].collider->gameObject().name(), "elsewhere");
        EXPECT_THAT(here[0].distance, FloatNear(there[0].distance, 1e-4f));
        EXPECT_THAT(here[0].point + elsewhere, Near3(there[0].point, 1e-4f));
        EXPECT_THAT(here[0].normal, Near3(there[0].normal, 1e-5f));
    }
}

TEST_F(QueriesTest, SeparationOfACapsuleSunkIntoAFloor) {
    Plane("mesh floor", {0, 0, 0}, 10, 4);
    auto& boxFloor = Box("box floor", {40, -1, 0}, {10, 2, 10});
    auto& kart = Capsule("kart", {0, 100, 0}, 0.5f, 2, 2);  // lying along Z; placed by the query
    const glm::quat level(1, 0, 0, 0);
    auto& meshFloor = *s->Find("mesh floor")->GetComponent<MeshCollider>();
    struct Case {
        Collider* floor;
        glm::vec3 floorPosition, kartPosition;
        glm::quat kartRotation;
        float sunk;
    };
    const Case cases[] = {
        {&meshFloor, {0, 0, 0}, {1, 0.4f, 1}, level, 0.1f},
        {&meshFloor, {0, 0, 0}, {1, 0.2f, 1}, Yaw(30), 0.3f},
        {&meshFloor, {0, 0, 0}, {0, 0.45f, 0}, Yaw(45), 0.05f},  // over the triangles' shared diagonal
        {&boxFloor, {40, -1, 0}, {40, 0.35f, 0}, level, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor->gameObject().name() + " sunk " + std::to_string(c.sunk));
        Penetration p = world->ComputePenetration(kart, c.kartPosition, c.kartRotation, *c.floor, c.floorPosition,
                                                  level);
        ASSERT_TRUE(p.overlapping);
        EXPECT_THAT(p.direction, Near3(kUp, kTol));
        EXPECT_THAT(p.distance, FloatNear(c.sunk, kTol));
        // The other way round: the floor must move down to leave the capsule.
        Penetration q = world->ComputePenetration(*c.floor, c.floorPosition, level, kart, c.kartPosition,
                                                  c.kartRotation);
        ASSERT_TRUE(q.overlapping);
        EXPECT_THAT(q.direction, Near3(kDown, kTol));
        EXPECT_THAT(q.distance, FloatNear(c.sunk, kTol));
    }
    // Resting just above: no overlap.
    Penetration apart = world->ComputePenetration(kart, {1, 0.52f, 1}, level, meshFloor, {0, 0, 0}, level);
    EXPECT_FALSE(apart.overlapping);
    EXPECT_EQ(apart.distance, 0.0f);
}

TEST_F(QueriesTest, SeparationAgainstAWallPointsOutOfTheWall) {
    auto& wall = Box("wall", {0, 0, 10}, {4, 4, 1});  // near face at z = 9.5
    auto& kart = Capsule("kart", {0, 100, 0}, 0.5f, 2, 2);
    Penetration p = world->ComputePenetration(kart, {0, 0, 8.7f}, glm::quat(1, 0, 0, 0), wall, {0, 0, 10},
                                              glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(p.overlapping);
    EXPECT_THAT(p.direction, Near3(glm::vec3(0, 0, -1), kTol));
    EXPECT_THAT(p.distance, FloatNear(0.2f, kTol));  // the cap reaches z = 9.7
    // The poses given count, not where the objects stand.
    Penetration moved = world->ComputePenetration(kart, {0, 0, 8.7f}, glm::quat(1, 0, 0, 0), wall, {0, 0, 30},
                                                  glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(moved.overlapping);
}

TEST_F(QueriesTest, SeparationWorksForEveryConvexPairAndMeshes) {
    auto& floorBox = Box("floor box", {0, -1, 0}, {10, 2, 10});  // top at y = 0
    auto& floorMesh = Plane("floor mesh", {0, 0, 0}, 10, 2);
    auto& cube = Box("cube", {0, 100, 0}, {1, 1, 1});
    auto& ball = Sphere("ball", {0, 100, 0}, 0.5f);
    auto& big = Sphere("big", {0, 100, 0}, 1.0f);
    struct Case {
        const char* name;
        Collider* first;
        glm::vec3 at;
        Collider* second;
        glm::vec3 secondAt;
        glm::vec3 direction;
        float distance;
    };
    const glm::vec3 boxAt(0, -1, 0), meshAt(0, 0, 0);
    const Case cases[] = {
        {"ball on box", &ball, {0, 0.4f, 0}, &floorBox, boxAt, kUp, 0.1f},
        {"ball on mesh", &ball, {0, 0.3f, 0}, &floorMesh, meshAt, kUp, 0.2f},
        {"cube on box", &cube, {1, 0.45f, 1}, &floorBox, boxAt, kUp, 0.05f},
        {"cube on mesh", &cube, {1, 0.45f, 1}, &floorMesh, meshAt, kUp, 0.05f},
        {"ball in ball", &ball, {1.2f, 0, 0}, &big, {0, 0, 0}, {1, 0, 0}, 0.3f},
        {"ball beside the cube", &ball, {0, 0, 0.9f}, &cube, {0, 0, 0}, {0, 0, 1}, 0.1f},
    };
    const glm::quat level(1, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Penetration p = world->ComputePenetration(*c.first, c.at, level, *c.second, c.secondAt, level);
        ASSERT_TRUE(p.overlapping);
        EXPECT_THAT(p.direction, Near3(c.direction, 2e-3f));
        EXPECT_THAT(p.distance, FloatNear(c.distance, 2e-3f));
    }
    EXPECT_FALSE(world->ComputePenetration(floorMesh, meshAt, level, floorMesh, meshAt, level).overlapping);
    EXPECT_FALSE(world->ComputePenetration(ball, {0, 0, 0}, level, ball, {0, 0, 0}, level).overlapping)
        << "a collider never overlaps itself";
}

// ---- the adapter's details ------------------------------------------------

TEST_F(QueriesTest, ShapesAreScaledByTheirObject) {
    auto& box = Box("box", {0, 0, 0}, {1, 1, 1});
    box.center = {0, 0, 1};
    box.gameObject().transform().SetLocalScale({2, 2, 2});  // a cube of 2 centred at z = 2
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({{0, 0, -5}, {0, 0, 1}}, hit, 100, LayerMask::Everything(),
                               QueryTriggerInteraction::Ignore));
    EXPECT_THAT(hit.distance, FloatNear(6, kTol));

    auto& floor = Plane("floor", {50, 0, 0}, 1, 1);
    floor.gameObject().transform().SetLocalScale({10, 1, 10});  // reaches x = 60
    ASSERT_TRUE(world->Raycast({{59, 2, 9}, kDown}, hit, 100, LayerMask::Everything(),
                               QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, &floor);
    EXPECT_THAT(hit.distance, FloatNear(2, kTol));
}

TEST_F(QueriesTest, ChangedFieldsAndMovedObjectsAreSeenByTheNextQuery) {
    auto& sphere = Sphere("ball", {0, 0, 10}, 1);
    RaycastHit hit;
    auto cast = [&] {
        return world->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100, LayerMask::Everything(),
                              QueryTriggerInteraction::Ignore);
    };
    ASSERT_TRUE(cast());
    EXPECT_THAT(hit.distance, FloatNear(9, kTol));
    sphere.radius = 2;
    ASSERT_TRUE(cast());
    EXPECT_THAT(hit.distance, FloatNear(8, kTol));
    sphere.transform().SetPosition({0, 0, 20});
    ASSERT_TRUE(cast());
    EXPECT_THAT(hit.distance, FloatNear(18, kTol));
    sphere.transform().SetPosition({5, 0, 20});
    EXPECT_FALSE(cast());
}

TEST_F(QueriesTest, SwitchedOffOrDestroyedCollidersAreNotSeen) {
    auto& a = Box("a", {0, 0, 3}, {1, 1, 1});
    auto& b = Box("b", {0, 0, 6}, {1, 1, 1});
    std::array<RaycastHit, 8> hits;
    EXPECT_EQ(RayAll({0, 0, 0}, {0, 0, 1}, hits), 2);
    a.SetEnabled(false);
    EXPECT_EQ(RayAll({0, 0, 0}, {0, 0, 1}, hits), 1);
    s->Destroy(b.gameObject());
    EXPECT_EQ(RayAll({0, 0, 0}, {0, 0, 1}, hits), 0) << "gone from the moment it is destroyed";
    a.gameObject().SetActive(true);
    a.SetEnabled(true);
    EXPECT_EQ(RayAll({0, 0, 0}, {0, 0, 1}, hits), 1);
    Step(1);
    EXPECT_EQ(world->colliderCount(), 1u);
}

TEST_F(QueriesTest, DefaultContactOffsetIsAHundredth) {
    EXPECT_EQ(world->defaultContactOffset(), 0.01f);
    EXPECT_EQ(PhysicsWorld::kDefaultContactOffset, 0.01f);
}

}  // namespace
