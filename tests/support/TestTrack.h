#pragma once
// Small tracks for kart, race and scene tests, built from real colliders:
// a flat floor, walls (each with a WallCollider), a ramp, and a loop of road
// as one triangle mesh with its two walls as meshes of their own. The top of
// the floor is y = 0; +Z is forward, +X right.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/core/Component.h"
#include "game/kart/WallCollider.h"
#include "tests/support/ScriptedKartInput.h"

namespace testing_support {

// A flat floor (a mesh quad) in the plane y = `height`, `size` across in x and z.
engine::MeshCollider& AddFloor(engine::Scene& scene, glm::vec2 size = {200, 200}, glm::vec3 centre = {0, 0, 0},
                              float height = 0);

// A straight wall from `from` to `to` (on the floor, y ignored), standing on
// y = 0 to `height`, `thickness` thick, centred on the line.
KartGame::KartSystems::WallCollider& AddWall(engine::Scene& scene, glm::vec3 from, glm::vec3 to, float height = 2,
                                             float thickness = 0.5f, float bounciness = 0.1f);

// A ramp (a mesh quad) rising along +Z at `degrees`, `width` wide: it starts
// at floor level at `foot` and climbs for `length` units along the slope.
engine::MeshCollider& AddRamp(engine::Scene& scene, glm::vec3 foot, float degrees, float length = 10,
                             float width = 6);

// A closed loop of road around the origin: a ring of `segments` slices with
// `roadQuads` quads across, gentle hills of `hillHeight`, and two walls
// (inner and outer) as meshes of their own with WallColliders. The defaults
// make the 20,000 triangles of the benchmark track.
struct LoopTrack {
    float radius = 150;  // of the centre line
    float width = 12;    // of the road, wall to wall
    int segments = 1000;
    int roadQuads = 8;
    float wallHeight = 1.5f;
    float hillHeight = 2;  // height of the hills: y = hillHeight * sin(3 * angle)

    engine::MeshCollider* road = nullptr;
    engine::MeshCollider* innerWall = nullptr;
    engine::MeshCollider* outerWall = nullptr;

    // Builds it into the scene (call once); returns *this for chaining.
    LoopTrack& Build(engine::Scene& scene);
    int triangleCount() const;

    // Angle 0 lies on +X; the loop runs counter-clockwise seen from above
    // (towards +Z first), which is the driving direction.
    float RoadHeight(float angle) const;
    // A point `across` from the centre line (positive: outwards), on the road.
    glm::vec3 PointOnRoad(float angle, float across = 0) const;
    // The driving direction at `angle` (flat, unit).
    glm::vec3 Tangent(float angle) const;
    // A rotation facing the driving direction at `angle`, upright.
    glm::quat Heading(float angle) const;
};

// Drives a kart round a LoopTrack: full throttle (or `throttle`), steering
// each frame at a point `lookAhead` units ahead on its lane. Add it to the
// kart's object with the kart's scripted input.
class LoopTrackDriver : public engine::Component {
public:
    const LoopTrack* track = nullptr;
    ScriptedKartInput* input = nullptr;
    float lane = 0;        // across the road from the centre line, world units (positive: outwards)
    float lookAhead = 8;   // world units along the loop
    float throttle = 1;

    // Radians driven round the loop since the first frame (positive: forwards).
    double angleDriven() const { return m_Driven; }

protected:
    void Update() override;

private:
    bool m_Started = false;
    float m_LastAngle = 0;
    double m_Driven = 0;
};

}  // namespace testing_support
