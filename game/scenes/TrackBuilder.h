#pragma once
// Builds a track's scene objects from its data: the road, kerbs, walls and
// ground with their colliders, the checkpoint triggers, the waypoint loop of
// the auto-steering, the speed pads, the start/finish gantry and the scenery.
//
// The builder knows nothing of the race or of the kart's collisions: it
// hands back what it made, and the scene adds the race's and the kart's
// components to those objects in one place.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/scenes/TrackData.h"
#include "game/scenes/TrackGeometry.h"

class KartSpeedPad;

namespace game {

struct BuiltCheckpoint {
    engine::GameObject* trigger = nullptr;  // a BoxCollider trigger across road and kerbs
    // Where a kart is put back when it resets after passing this checkpoint:
    // on the road surface at the centre line, facing the driving direction.
    glm::vec3 resetPosition{0.0f};
    glm::quat resetRotation{1, 0, 0, 0};
    glm::vec3 groundNormal{0, 1, 0};  // of the road there (the kart rests along it)
};

struct BuiltTrack {
    std::string name;  // the record files' track name
    engine::GameObject* root = nullptr;
    engine::GameObject* road = nullptr;   // MeshCollider + MeshRenderer, the driven surface
    engine::GameObject* kerbs = nullptr;  // MeshCollider of both verges
    engine::GameObject* ground = nullptr;
    std::vector<engine::GameObject*> walls;  // each its own MeshCollider: the blocking objects
    std::vector<BuiltCheckpoint> checkpoints;  // in driving order; entry 0 is the start/finish line
    // The auto-steering loop, waypoint 0 the first ahead of the start pose.
    std::vector<engine::GameObject*> waypoints;
    float waypointMinDist = 0;  // world units: a waypoint counts as reached within it
    std::vector<KartSpeedPad*> speedPads;
    glm::vec3 startPosition{0.0f};  // on the road surface
    glm::quat startRotation{1, 0, 0, 0};
    CentreLine centreLine;
};

// A checkpoint's box, world units: its height, and how far it reaches below the road.
inline constexpr float kCheckpointHeight = 4;
inline constexpr float kCheckpointBelowRoad = 0.5f;

// World units between waypoints along the centre line.
inline constexpr float kWaypointSpacing = 10;

BuiltTrack BuildTrack(engine::Scene& scene, const TrackData& track, const CentreLine& line);

}  // namespace game
