#pragma once
// The player's kart in "SampleScene": the shared kart builder's kart at the
// track's start pose, driven by the voice (KeyboardInput on the kart's own
// object: the kart's IInput, and the auto-steering that turns the object
// towards the waypoints), its racer, its "Reset" trigger, what it looks and
// sounds like, and the chase camera behind it.
#include <glm/vec3.hpp>

#include "engine/core/Scene.h"
#include "game/kart/KartBuilder.h"
#include "game/kart/KartPresentation.h"
#include "game/scenes/TrackBuilder.h"

namespace engine {
class Camera;
class ChaseCamera;
}  // namespace engine

namespace KartGame::KartSystems {
class KeyboardInput;
}
namespace KartGame::Track {
class Racer;
class KartRepositionTrigger;
}  // namespace KartGame::Track

namespace game {

inline constexpr const char* kPlayerKartName = "Player kart";

// The chase camera's pose relative to the kart (kart space, world units):
// close enough behind and above that the kart fills about a seventh of a
// 720p picture's width and the road ahead shows the next corner.
inline constexpr glm::vec3 kChaseOffset{0, 2, -4.5f};
inline constexpr glm::vec3 kChaseLookOffset{0, 0.8f, 3};

struct PlayerKart {
    KartGame::KartSystems::KartSettings settings;
    KartGame::KartSystems::BuiltKart built;
    KartGame::KartSystems::KeyboardInput* voice = nullptr;
    KartGame::Track::Racer* racer = nullptr;
    // Linked to the track manager by the race builder.
    KartGame::Track::KartRepositionTrigger* resetTrigger = nullptr;
    KartGame::KartSystems::KartPresentation presentation;
    engine::Camera* camera = nullptr;
    engine::ChaseCamera* chase = nullptr;

    engine::GameObject& object() const { return *built.object; }
};

// The kart resting on the road at the track's start pose. The voice's scene
// links (waypoints, staff, menu controls) are set by the scene.
PlayerKart BuildPlayerKart(engine::Scene& scene, const BuiltTrack& track);

}  // namespace game
