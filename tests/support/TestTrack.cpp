/*
 * Builds test tracks out of mesh and box colliders, and steers a scripted kart round the loop. The
 * floor, the ramp and the loop road list their corners in the same turning order, so their
 * triangles face up. The loop's shape comes from one function from angle and offset to a point:
 * the mesh builder samples it slice by slice, and the driver samples it again each frame to find
 * its target. The driver therefore needs the same track values that the mesh was built with.
 */
#include "tests/support/TestTrack.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace testing_support {

using KartGame::KartSystems::WallCollider;

namespace {
// One quad as two triangles. Drivable ground is a mesh: rays meet triangles
// exactly, while Bullet's ray against a box is a convex cast that is off by
// up to about 0.01 in the hit point and normal, enough to make a resting
// kart wobble.
engine::MeshCollider& AddQuad(engine::Scene& scene, const char* name, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                              glm::vec3 d) {
    auto& object = scene.CreateObject(name);
    auto& mesh = object.AddComponent<engine::MeshCollider>();
    // Both triangles share the diagonal a to c, so the corners must go round the quad in order.
    mesh.SetMesh({a, b, c, d}, {0, 1, 2, 0, 2, 3});
    return mesh;
}
}  // namespace

engine::MeshCollider& AddFloor(engine::Scene& scene, glm::vec2 size, glm::vec3 centre, float height) {
    float x0 = centre.x - size.x / 2, x1 = centre.x + size.x / 2, z0 = centre.z - size.y / 2,
          z1 = centre.z + size.y / 2;
    return AddQuad(scene, "floor", {x0, height, z0}, {x0, height, z1}, {x1, height, z1}, {x1, height, z0});
}

WallCollider& AddWall(engine::Scene& scene, glm::vec3 from, glm::vec3 to, float height, float thickness,
                      float bounciness) {
    glm::vec3 along = to - from;
    // Dropped before the length is taken, so a height difference neither stretches nor tilts the
    // wall. The ends must differ in x or z, or there is no direction to face.
    along.y = 0;
    float length = glm::length(along);
    auto& wall = scene.CreateObject("wall");
    glm::vec3 middle = (from + to) * 0.5f;
    wall.transform().SetPositionAndRotation({middle.x, height / 2, middle.z}, engine::math::LookRotation(along));
    auto& box = wall.AddComponent<engine::BoxCollider>();
    // The rotation turns local z along the wall, so length goes in z and thickness in x. From
    // (0,0,0) to (0,0,10) at height 2, the box is centred at (0,1,5).
    box.size = {thickness, height, length};
    auto& collider = wall.AddComponent<WallCollider>();
    collider.bounciness = bounciness;
    return collider;
}

engine::MeshCollider& AddRamp(engine::Scene& scene, glm::vec3 foot, float degrees, float length, float width) {
    float rad = glm::radians(degrees);
    glm::vec3 base(foot.x, 0, foot.z);
    // At 30 degrees and length 10 the top edge is 5 up and about 8.66 forward.
    glm::vec3 top = base + glm::vec3(0, std::sin(rad), std::cos(rad)) * length;
    glm::vec3 half(width / 2, 0, 0);
    return AddQuad(scene, "ramp", base - half, top - half, top + half, base + half);
}

// Three hills and three dips per lap; with a hillHeight of 2 the road runs between y = -2 and y =
// 2.
float LoopTrack::RoadHeight(float angle) const { return hillHeight * std::sin(3 * angle); }

glm::vec3 LoopTrack::PointOnRoad(float angle, float across) const {
    glm::vec3 out(std::cos(angle), 0, std::sin(angle));
    return out * (radius + across) + glm::vec3(0, RoadHeight(angle), 0);
}

glm::vec3 LoopTrack::Tangent(float angle) const { return glm::vec3(-std::sin(angle), 0, std::cos(angle)); }

glm::quat LoopTrack::Heading(float angle) const { return engine::math::LookRotation(Tangent(angle)); }

// Each slice has roadQuads road quads plus one quad per wall, two triangles each: 1000 * (8 + 2) *
// 2 = 20,000. Keep it in step with Build.
int LoopTrack::triangleCount() const { return segments * (roadQuads + 2) * 2; }

LoopTrack& LoopTrack::Build(engine::Scene& scene) {
    const int columns = roadQuads + 1;
    std::vector<glm::vec3> roadVertices, innerVertices, outerVertices;
    std::vector<std::uint32_t> roadIndices, innerIndices, outerIndices;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * glm::pi<float>() * i / segments;
        for (int k = 0; k < columns; ++k) roadVertices.push_back(PointOnRoad(a, -width / 2 + width * k / roadQuads));
        glm::vec3 lift(0, wallHeight, 0);
        // Same offsets as the first and last road columns, so the walls meet the road edge without
        // a gap.
        innerVertices.push_back(PointOnRoad(a, -width / 2));
        innerVertices.push_back(PointOnRoad(a, -width / 2) + lift);
        outerVertices.push_back(PointOnRoad(a, width / 2));
        outerVertices.push_back(PointOnRoad(a, width / 2) + lift);
    }
    auto quad = [](std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                   std::uint32_t d) { out.insert(out.end(), {a, b, c, a, c, d}); };
    for (int i = 0; i < segments; ++i) {
        // The remainder joins the last slice back to slice 0, closing the ring without duplicate
        // vertices.
        auto j = static_cast<std::uint32_t>((i + 1) % segments), u = static_cast<std::uint32_t>(i);
        auto cols = static_cast<std::uint32_t>(columns);
        for (std::uint32_t k = 0; k + 1 < cols; ++k)
            quad(roadIndices, u * cols + k, j * cols + k, j * cols + k + 1, u * cols + k + 1);
        quad(innerIndices, u * 2, j * 2, j * 2 + 1, u * 2 + 1);
        quad(outerIndices, u * 2, j * 2, j * 2 + 1, u * 2 + 1);
    }
    auto& roadObject = scene.CreateObject("loop road");
    road = &roadObject.AddComponent<engine::MeshCollider>();
    road->SetMesh(std::move(roadVertices), std::move(roadIndices));
    // Walls are colliders of their own: a sphere overlapping the road mesh at
    // the start would hide a wall that was part of the same mesh.
    auto wall = [&](const char* name, std::vector<glm::vec3> v, std::vector<std::uint32_t> idx) {
        auto& object = scene.CreateObject(name);
        auto* mesh = &object.AddComponent<engine::MeshCollider>();
        mesh->SetMesh(std::move(v), std::move(idx));
        object.AddComponent<WallCollider>();
        return mesh;
    };
    innerWall = wall("loop inner wall", std::move(innerVertices), std::move(innerIndices));
    outerWall = wall("loop outer wall", std::move(outerVertices), std::move(outerIndices));
    return *this;
}

void LoopTrackDriver::Update() {
    if (!track || !input) return;
    // The angle is taken about the world origin, where the loop is centred.
    glm::vec3 p = transform().position();
    float angle = std::atan2(p.z, p.x);
    if (m_Started) {
        float step = angle - m_LastAngle;
        // atan2 jumps by a full turn at the -X side: going from 3.13 to -3.13 gives -6.26, which
        // becomes about +0.02. This holds while a kart covers less than half a lap between
        // updates.
        if (step > glm::pi<float>()) step -= 2 * glm::pi<float>();
        if (step < -glm::pi<float>()) step += 2 * glm::pi<float>();
        m_Driven += step;
    }
    m_Started = true;
    m_LastAngle = angle;
    glm::vec3 target = track->PointOnRoad(angle + lookAhead / track->radius, lane);
    glm::vec3 nose = transform().forward(), to = target - p;
    nose.y = 0;
    to.y = 0;
    input->acceleration = throttle;
    // The angle is divided by 20, so 10 gives half steering and 20 or more gives full.
    input->steering = engine::math::Clamp(engine::math::SignedAngle(nose, to, engine::math::kUp) / 20.0f, -1, 1);
}

}  // namespace testing_support
