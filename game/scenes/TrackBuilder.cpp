#include "game/scenes/TrackBuilder.h"

#include <cmath>

#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/WorldText.h"
#include "engine/math/Math.h"
#include "engine/physics/Colliders.h"
#include "game/kart/KartSpeedPad.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;

namespace palette {
constexpr Color kAsphalt{0.32f, 0.33f, 0.35f, 1};
constexpr Color kPaint{0.95f, 0.95f, 0.92f, 1};
constexpr Color kKerbRed{0.8f, 0.15f, 0.12f, 1};
constexpr Color kWall{0.62f, 0.66f, 0.72f, 1};
constexpr Color kWallOuter{0.45f, 0.5f, 0.58f, 1};
constexpr Color kGrass{0.36f, 0.6f, 0.3f, 1};
constexpr Color kHill{0.42f, 0.65f, 0.34f, 1};
constexpr Color kTrunk{0.45f, 0.3f, 0.18f, 1};
constexpr Color kLeaves{0.18f, 0.45f, 0.2f, 1};
constexpr Color kCone{0.98f, 0.5f, 0.1f, 1};
constexpr Color kPad{0.1f, 0.75f, 0.95f, 1};
constexpr Color kGantry{0.2f, 0.2f, 0.25f, 1};
constexpr Color kDark{0.08f, 0.08f, 0.08f, 1};
}  // namespace palette

GameObject& Child(engine::Scene& scene, GameObject& parent, std::string name) {
    return scene.CreateObject(std::move(name), &parent);
}

engine::MeshRenderer& Draw(GameObject& object, engine::MeshDesc mesh, Color color) {
    auto& r = object.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.SetColor("_Color", color);
    return r;
}

// A drawn and solid triangle mesh.
GameObject& Surface(engine::Scene& scene, GameObject& parent, std::string name,
                    const std::shared_ptr<engine::TriangleMesh>& mesh, Color color) {
    GameObject& object = Child(scene, parent, std::move(name));
    Draw(object, engine::MeshDesc::Triangles(mesh), color);
    object.AddComponent<engine::MeshCollider>().SetMesh(mesh->vertices, mesh->indices);
    return object;
}

glm::quat YawRotation(float degrees) { return engine::math::Yaw(degrees); }

// Turns the object so that its +Y lies along `up` and its +Z along the
// horizontal heading `yaw`, as near as the slope allows.
glm::quat PoseOnRoad(float yaw, glm::vec3 up) {
    const glm::quat heading = YawRotation(yaw);
    return engine::math::FromToRotation(glm::vec3(0, 1, 0), up) * heading;
}

void BuildSurfaces(engine::Scene& scene, GameObject& root, const TrackData& data, const CentreLine& line,
                   BuiltTrack& out) {
    const TrackMeshes meshes = BuildTrackMeshes(data, line);
    out.road = &Surface(scene, root, "Road", meshes.road, palette::kAsphalt);
    out.kerbs = &Surface(scene, root, "Kerbs", meshes.kerbs, palette::kPaint);
    // The kerbs' collider carries the white; the red stripes are drawn over them a hair higher.
    out.kerbs->GetComponent<engine::MeshRenderer>()->mesh = engine::MeshDesc::Triangles(meshes.kerbsWhite);
    Draw(Child(scene, *out.kerbs, "Kerb stripes"), engine::MeshDesc::Triangles(meshes.kerbsRed), palette::kKerbRed);
    Draw(Child(scene, *out.road, "Markings"), engine::MeshDesc::Triangles(meshes.markings), palette::kPaint);
    Draw(Child(scene, *out.road, "Start line dark"), engine::MeshDesc::Triangles(meshes.startDark), palette::kDark);
    Draw(Child(scene, *out.road, "Start line light"), engine::MeshDesc::Triangles(meshes.startLight), palette::kPaint);
    out.walls.push_back(&Surface(scene, root, "Left wall", meshes.leftWall, palette::kWall));
    out.walls.push_back(&Surface(scene, root, "Right wall", meshes.rightWall, palette::kWallOuter));
    out.ground = &Surface(scene, root, "Ground", meshes.ground, palette::kGrass);
}

// A trigger box standing across road and kerbs at `distance`, `length` long.
GameObject& Gate(engine::Scene& scene, GameObject& parent, std::string name, const CentreLine& line, float distance,
                 glm::vec3 size) {
    GameObject& gate = Child(scene, parent, std::move(name));
    gate.transform().SetPositionAndRotation(line.PointAt(distance) + glm::vec3(0, size.y * 0.5f, 0),
                                            YawRotation(line.YawAt(distance)));
    auto& box = gate.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    return gate;
}

void BuildCheckpoints(engine::Scene& scene, GameObject& root, const TrackData& data, const CentreLine& line,
                      BuiltTrack& out) {
    GameObject& group = Child(scene, root, "Checkpoints");
    const float across = data.roadWidth + 2 * data.vergeWidth;
    for (std::size_t i = 0; i < data.checkpoints.size(); ++i) {
        const float d = data.checkpoints[i].distance;
        BuiltCheckpoint cp;
        cp.trigger = &Gate(scene, group, "Checkpoint " + std::to_string(i), line, d, {across, kCheckpointHeight, 1});
        // A checkpoint finds its reset pose by a ray down its box's own height
        // from the box's top: the box reaches a little below the road, so the
        // ray ends under the road rather than exactly on it (where a ray of
        // exactly that length may or may not count the hit).
        engine::Transform& gate = cp.trigger->transform();
        gate.SetPosition(gate.position() - glm::vec3(0, kCheckpointBelowRoad, 0));
        cp.resetPosition = line.PointAt(d);
        cp.groundNormal = line.NormalAt(d);
        cp.resetRotation = PoseOnRoad(line.YawAt(d), cp.groundNormal);
        out.checkpoints.push_back(cp);
    }
}

void BuildWaypoints(engine::Scene& scene, GameObject& root, const CentreLine& line, BuiltTrack& out) {
    GameObject& group = Child(scene, root, "Waypoints");
    const int count = std::max(3, static_cast<int>(line.length() / kWaypointSpacing));
    const float step = line.length() / static_cast<float>(count);
    // The first waypoint is the first one ahead of the start pose, so the kart never turns back for one behind it.
    const float from = line.ClosestDistance(out.startPosition);
    for (int i = 0; i < count; ++i) {
        GameObject& w = Child(scene, group, "Waypoint " + std::to_string(i));
        w.transform().SetPosition(line.PointAt(from + step * static_cast<float>(i + 1)));
        out.waypoints.push_back(&w);
    }
    // Half the road: a kart anywhere on its half of the road still reaches each one.
    out.waypointMinDist = 6;
}

void BuildSpeedPads(engine::Scene& scene, GameObject& root, const TrackData& data, const CentreLine& line,
                    BuiltTrack& out) {
    GameObject& group = Child(scene, root, "Speed pads");
    for (std::size_t i = 0; i < data.speedPads.size(); ++i) {
        const TrackMarker& m = data.speedPads[i];
        const float middle = m.distance + m.length * 0.5f;
        const float width = data.roadWidth * 0.5f;
        GameObject& pad = Gate(scene, group, "Speed pad " + std::to_string(i), line, middle, {width, 1.5f, m.length});
        auto& boost = pad.AddComponent<KartSpeedPad>();
        // A short burst: much quicker to top speed and a quarter above it, for a second and a half.
        boost.boostStats.modifiers.acceleration = 3;
        boost.boostStats.modifiers.topSpeed = 1.25f;
        boost.duration = 1.5f;
        // The pad's paint, flat on the road, with chevrons that point the way.
        GameObject& paint = Child(scene, pad, "Pad paint");
        paint.transform().SetLocalPosition({0, -0.75f + 0.03f, 0});
        Draw(paint, engine::MeshDesc::Box({width, 0.02f, m.length}), palette::kPad);
        for (int k = 0; k < 3; ++k) {
            for (int s : {-1, 1}) {
                GameObject& chevron = Child(scene, paint, "Chevron");
                const float z = (static_cast<float>(k) - 1) * m.length / 3.5f;
                chevron.transform().SetLocalPosition({static_cast<float>(s) * width * 0.18f, 0.02f, z});
                chevron.transform().SetLocalRotation(YawRotation(static_cast<float>(-s) * 40));
                Draw(chevron, engine::MeshDesc::Box({0.35f, 0.02f, width * 0.45f}), palette::kPaint);
            }
        }
        out.speedPads.push_back(&boost);
    }
}

void BuildGantry(engine::Scene& scene, GameObject& root, const TrackData& data, const CentreLine& line) {
    GameObject& gantry = Child(scene, root, "Start gantry");
    gantry.transform().SetPositionAndRotation(line.PointAt(0), YawRotation(line.YawAt(0)));
    const float span = data.roadWidth + 2 * (data.vergeWidth + kWallThickness) + 1.5f;
    // World units from the road to the beam's underside: low enough that the
    // name on the beam is whole in the chase camera's first view, from the
    // start pose behind the line, and still high over the finish banner.
    constexpr float kClear = 5;
    for (int s : {-1, 1}) {
        GameObject& post = Child(scene, gantry, "Post");
        post.transform().SetLocalPosition({static_cast<float>(s) * span * 0.5f, (kClear + 1) * 0.5f, 0});
        Draw(post, engine::MeshDesc::Box({0.6f, kClear + 1, 0.6f}), palette::kGantry);
    }
    GameObject& beam = Child(scene, gantry, "Beam");
    beam.transform().SetLocalPosition({0, kClear + 0.6f, 0});
    Draw(beam, engine::MeshDesc::Box({span + 0.6f, 1.2f, 0.5f}), palette::kGantry);
    // The name faces the karts coming up to the line (text faces its object's -Z).
    GameObject& label = Child(scene, beam, "Track name");
    label.transform().SetLocalPosition({0, 0, -0.3f});
    auto& text = label.AddComponent<engine::WorldText>();
    text.text = data.name;
    text.font = engine::WorldText::Font::Sans;
    text.size = 0.9f;
    text.color = engine::Color::White();
}

void BuildScenery(engine::Scene& scene, GameObject& root, const TrackData& data) {
    GameObject& group = Child(scene, root, "Scenery");
    for (const SceneryItem& s : data.scenery) {
        const glm::vec3 foot{s.position.x, -kGroundDepth, s.position.y};
        switch (s.kind) {
            case SceneryItem::Kind::Tree: {
                GameObject& tree = Child(scene, group, "Tree");
                tree.transform().SetPosition(foot);
                GameObject& trunk = Child(scene, tree, "Trunk");
                trunk.transform().SetLocalPosition({0, s.height * 0.2f, 0});
                Draw(trunk, engine::MeshDesc::Cylinder(s.height * 0.1f, s.height * 0.4f), palette::kTrunk);
                GameObject& crown = Child(scene, tree, "Crown");
                crown.transform().SetLocalPosition({0, s.height * 0.62f, 0});
                Draw(crown, engine::MeshDesc::Sphere(s.height * 0.55f), palette::kLeaves);
                break;
            }
            case SceneryItem::Kind::Cone: {
                GameObject& cone = Child(scene, group, "Cone");
                cone.transform().SetPosition(foot + glm::vec3(0, s.height * 0.5f, 0));
                Draw(cone, engine::MeshDesc::Cylinder(s.height * 0.45f, s.height), palette::kCone);
                GameObject& band = Child(scene, cone, "Band");
                band.transform().SetLocalPosition({0, s.height * 0.1f, 0});
                Draw(band, engine::MeshDesc::Cylinder(s.height * 0.47f, s.height * 0.2f), palette::kPaint);
                break;
            }
            case SceneryItem::Kind::Hill: {
                GameObject& hill = Child(scene, group, "Hill");
                hill.transform().SetPosition(foot);
                hill.transform().SetLocalScale({s.radius * 2, s.height * 2, s.radius * 2});
                Draw(hill, engine::MeshDesc::Sphere(1), palette::kHill);
                break;
            }
        }
    }
}

}  // namespace

BuiltTrack BuildTrack(engine::Scene& scene, const TrackData& data, const CentreLine& line) {
    BuiltTrack out;
    out.name = data.name;
    out.centreLine = line;
    out.startPosition = data.startPosition;
    out.startRotation = YawRotation(data.startYaw);
    GameObject& root = scene.CreateObject("Track " + data.name);
    out.root = &root;
    BuildSurfaces(scene, root, data, line, out);
    BuildCheckpoints(scene, root, data, line, out);
    BuildWaypoints(scene, root, line, out);
    BuildSpeedPads(scene, root, data, line, out);
    BuildGantry(scene, root, data, line);
    BuildScenery(scene, root, data);
    return out;
}

}  // namespace game
