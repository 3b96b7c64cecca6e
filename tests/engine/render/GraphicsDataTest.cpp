// What can be checked without a GPU: the generated meshes, cameras, the chase
// camera and particle bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/render/MeshBuilder.h"
#include "engine/math/Math.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::MeshDesc;
using engine::render::CpuMesh;

struct Bounds {
    glm::vec3 lo{1e9f}, hi{-1e9f};
};
Bounds BoundsOf(const CpuMesh& m) {
    Bounds b;
    for (const auto& v : m.vertices) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}
void ExpectWellFormed(const CpuMesh& m) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
    // Every triangle winds counter-clockwise seen from where its normals point.
    int wrong = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-6f) continue;  // the sphere's poles have (near) zero-area triangles
        wrong += glm::dot(face, a.normal + b.normal + c.normal) <= 0;
    }
    EXPECT_EQ(wrong, 0) << "of " << m.indices.size() / 3 << " triangles";
}

TEST(MeshBuilderTest, PrimitivesFillTheirSize) {
    const struct {
        MeshDesc desc;
        glm::vec3 extent;
    } cases[] = {
        {MeshDesc::Box({2, 1, 4}), {2, 1, 4}},
        {MeshDesc::Cylinder(1.5f, 3), {1.5f, 3, 1.5f}},
        {MeshDesc::Sphere(2), {2, 2, 2}},
        {MeshDesc::Plane(10, 6), {10, 0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.desc.kind));
        CpuMesh m = engine::render::BuildMesh(c.desc);
        ExpectWellFormed(m);
        ExpectWellFormed(engine::render::BuildUnitMesh(c.desc.kind, engine::render::kCoarseSegments));
        Bounds b = BoundsOf(m);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.hi[axis] - b.lo[axis], c.extent[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(b.hi[axis] + b.lo[axis], 0, 1e-4f) << "centred, axis " << axis;
        }
    }
    // Every sphere vertex lies on the sphere, and its normal points out of it.
    for (const auto& v : engine::render::BuildMesh(MeshDesc::Sphere(2)).vertices) {
        EXPECT_NEAR(glm::length(v.position), 1, 1e-4f);
        EXPECT_GT(glm::dot(v.normal, v.position), 0.99f);
    }
}

TEST(MeshBuilderTest, ARoadRibbonKeepsItsWidthAroundTheLoop) {
    // A 10 x 10 square loop, 2 wide: the road's edges are the squares 1 inside and 1 outside.
    const std::vector<glm::vec3> loop{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    CpuMesh road = engine::render::BuildRibbon(loop, 2, 0);
    ExpectWellFormed(road);
    EXPECT_EQ(road.indices.size(), 4u * 6u) << "one quad per edge";
    for (const auto& v : road.vertices) {
        EXPECT_FLOAT_EQ(v.position.y, 0);
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
        const float x = v.position.x, z = v.position.z;
        const bool outer = (std::abs(x + 1) < 1e-4f || std::abs(x - 11) < 1e-4f) &&
                           (std::abs(z + 1) < 1e-4f || std::abs(z - 11) < 1e-4f);
        const bool inner = (std::abs(x - 1) < 1e-4f || std::abs(x - 9) < 1e-4f) &&
                           (std::abs(z - 1) < 1e-4f || std::abs(z - 9) < 1e-4f);
        EXPECT_TRUE(outer || inner) << x << "," << z;
    }
    // The closing point may repeat the first: the same road.
    std::vector<glm::vec3> closed = loop;
    closed.push_back(loop.front());
    EXPECT_EQ(engine::render::BuildRibbon(closed, 2, 0).vertices.size(), road.vertices.size());
}

TEST(MeshBuilderTest, AWallRibbonStandsOnThePathAndDegeneratePathsGiveNothing) {
    const std::vector<glm::vec3> loop{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    CpuMesh wall = engine::render::BuildRibbon(loop, 0, 3);
    ExpectWellFormed(wall);
    for (const auto& v : wall.vertices) {
        EXPECT_TRUE(std::abs(v.position.y) < 1e-5f || std::abs(v.position.y - 3) < 1e-5f);
        EXPECT_NEAR(v.normal.y, 0, 1e-5f) << "a wall's faces look sideways";
    }
    Bounds b = BoundsOf(wall);
    EXPECT_NEAR(b.lo.x, 0, 1e-4f);
    EXPECT_NEAR(b.hi.x, 4, 1e-4f);

    const std::vector<std::vector<glm::vec3>> degenerate{{}, {{1, 0, 1}}, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}};
    for (const auto& path : degenerate) EXPECT_TRUE(engine::render::BuildRibbon(path, 2, 1).indices.empty());
    EXPECT_TRUE(engine::render::BuildRibbon(loop, 0, 0).indices.empty()) << "no width and no height";
}

class CameraTest : public testing_support::SceneFixture {};

TEST_F(CameraTest, OrthographicStaffCameraShowsItsHeightsAndNotHeight10) {
    engine::Camera* cam = nullptr;
    Load([&](engine::Scene& s) {
        auto& o = s.CreateObject("StaffCamera");
        o.transform().SetPosition({0, 2, -10});
        cam = &o.AddComponent<engine::Camera>();
        cam->projection = engine::Camera::Projection::Orthographic;
        cam->orthographicSize = 3;
    });
    const struct {
        float height, viewportY;
    } cases[] = {{2, 0.5f}, {-1, 0}, {5, 1}, {3.5f, 0.75f}, {10, 0.5f + 8 / 6.0f}, {11, 2}};
    for (const auto& c : cases) {
        glm::vec3 vp = cam->WorldToViewportPoint({0.3f, c.height, 0}, 1.5f);
        EXPECT_NEAR(vp.y, c.viewportY, 1e-5f) << c.height;
        EXPECT_NEAR(vp.z, 10, 1e-4f);
    }
    // Left-handed: +X is to the right of a camera looking along +Z.
    EXPECT_GT(cam->WorldToViewportPoint({1, 2, 0}, 1.5f).x, 0.5f);

    cam->viewport = {0.75f, 0.5f, 0.5f, 0.5f};  // runs off the right edge: cut at the screen
    EXPECT_EQ(cam->PixelRect({800, 600}), glm::ivec4(600, 300, 200, 300));
}

TEST_F(CameraTest, PerspectiveCameraPutsThePointItLooksAtInTheMiddle) {
    engine::Camera* cam = nullptr;
    Load([&](engine::Scene& s) {
        auto& o = s.CreateObject("Camera");
        o.transform().SetPosition({0, 0, -5});
        o.transform().SetLocalScale({3, 3, 3});  // a camera's scale changes nothing
        cam = &o.AddComponent<engine::Camera>();
    });
    glm::vec3 centre = cam->WorldToViewportPoint({0, 0, 0}, 16 / 9.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // The top edge of a 60° view at distance 5 is at 5 tan 30°.
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 5 * std::tan(glm::radians(30.0f)), 0}, 16 / 9.0f).y, 1, 1e-4f);
}

class ChaseCameraTest : public testing_support::SceneFixture {};

TEST_F(ChaseCameraTest, ClosesTheGapTheSameWayAtAnyFrameRate) {
    // After the target jumps, the camera covers 1 - exp(-sharpness * t) of the gap.
    for (double frame : {1 / 30.0, 1 / 60.0, 1 / 144.0}) {
        SCOPED_TRACE(frame);
        engine::Transform* kart = nullptr;
        engine::ChaseCamera* chase = nullptr;
        engine.UnloadScene();
        Load([&](engine::Scene& s) {
            auto& k = s.CreateObject("Kart");
            kart = &k.transform();
            auto& c = s.CreateObject("Camera");
            c.AddComponent<engine::Camera>();
            chase = &c.AddComponent<engine::ChaseCamera>();
            chase->target = kart;
            chase->offset = {0, 2, -6};
            chase->positionSharpness = 4;
        }, "Chase" + std::to_string(frame));
        Step(1, frame);
        EXPECT_NEAR(glm::distance(chase->transform().position(), glm::vec3(0, 2, -6)), 0, 1e-4f) << "snapped at start";
        kart->SetPosition({10, 0, 0});
        Step(static_cast<int>(std::lround(0.5 / frame)), frame);
        const float expectedX = 10 * (1 - std::exp(-4 * 0.5f));
        EXPECT_NEAR(chase->transform().position().x, expectedX, 0.02f);
        Step(static_cast<int>(std::lround(5 / frame)), frame);
        EXPECT_NEAR(glm::distance(chase->transform().position(), glm::vec3(10, 2, -6)), 0, 1e-3f);
        // And it looks at the kart (lookOffset 1 above it).
        glm::vec3 toKart = glm::normalize(glm::vec3(10, 1, 0) - chase->transform().position());
        EXPECT_GT(glm::dot(chase->transform().forward(), toKart), 0.9999f);
    }
}

// Straight below its target the camera looks straight up. It turns there
// exactly as the game's one look rotation does (the shortest turn from +Z),
// not by a rule of its own.
TEST_F(ChaseCameraTest, StraightBelowItsTargetItLooksUpAsTheMathLookRotationDoes) {
    engine::ChaseCamera* chase = nullptr;
    Load([&](engine::Scene& s) {
        auto& k = s.CreateObject("Kart");
        auto& c = s.CreateObject("Camera");
        chase = &c.AddComponent<engine::ChaseCamera>();
        chase->target = &k.transform();
        chase->offset = {0, -6, 0};
        chase->lookOffset = {0, 0, 0};
    });
    Step(1);
    const glm::quat expected = engine::math::LookRotation({0, 1, 0}, {0, 1, 0});
    EXPECT_TRUE(engine::math::RotationsEqual(chase->transform().rotation(), expected));
    EXPECT_NEAR(chase->transform().forward().y, 1.0f, 1e-6f);
    // The shortest turn from +Z onto +Y is a quarter turn about -X, which
    // takes +Y to -Z: the top of the picture points backwards.
    EXPECT_NEAR(chase->transform().up().z, -1.0f, 1e-6f);
}

class ParticleBurstTest : public testing_support::SceneFixture {};

TEST_F(ParticleBurstTest, PlayThrowsParticlesUpThatLiveTheirLifetimeInGameTime) {
    engine::ParticleBurst* a = nullptr;
    engine::ParticleBurst* b = nullptr;
    Load([&](engine::Scene& s) {
        for (auto** p : {&a, &b}) {
            auto& o = s.CreateObject("Kart");
            o.transform().SetPosition({1, 2, 3});
            *p = &o.AddComponent<engine::ParticleBurst>();
            (*p)->count = 16;
            (*p)->lifetime = 0.5f;
        }
    });
    EXPECT_FALSE(a->isPlaying());
    a->Play();
    b->Play();
    ASSERT_EQ(a->particles().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(a->particles()[i].position, glm::vec3(1, 2, 3));
        EXPECT_GE(a->particles()[i].velocity.y, 0) << "upper half sphere";
        EXPECT_NEAR(glm::length(a->particles()[i].velocity), a->speed, 1e-4f);
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity) << "same seed, same burst";
    }
    // Paused: the sparks hang in the air.
    engine.time().SetTimeScale(0);
    Step(10);
    EXPECT_EQ(a->particles()[0].position, glm::vec3(1, 2, 3));
    engine.time().SetTimeScale(1);
    Step(10, 0.02);  // 0.2 s
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->particles()[0].age, 0.2f, 1e-5f);
    EXPECT_NEAR(a->SizeAt(0.25f), a->size / 2, 1e-6f);
    Step(15, 0.02);  // 0.5 s in all
    EXPECT_FALSE(a->isPlaying());

    a->count = 0;
    a->Play();
    EXPECT_FALSE(a->isPlaying()) << "an empty burst is no burst";
}

}  // namespace

TEST(MeshBuilderTest, GivenTrianglesAreLitFlatByTheirWindingAndBrokenOnesAreDropped) {
    engine::TriangleMesh in;
    in.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}};
    // Up-facing (cross((0,0,1), (1,0,0)) = +Y), the same wound the other way, a
    // degenerate one (three points on a line) and one with an index past the end.
    in.indices = {0, 1, 2, 0, 2, 1, 0, 2, 3, 0, 1, 9};
    CpuMesh m = engine::render::BuildTriangles(in);
    ASSERT_EQ(m.indices.size(), 6u);
    ASSERT_EQ(m.vertices.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.vertices[i].normal.y, 1, 1e-6f);
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(m.vertices[i].normal.y, -1, 1e-6f);
    EXPECT_EQ(engine::render::BuildMesh(engine::MeshDesc::Triangles(nullptr)).indices.size(), 0u);
}
