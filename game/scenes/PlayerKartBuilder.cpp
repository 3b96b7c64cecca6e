#include "game/scenes/PlayerKartBuilder.h"

#include "engine/graphics/Camera.h"
#include "game/scenes/StaffBuilder.h"
#include "game/track/KartRepositionTrigger.h"
#include "game/track/Racer.h"
#include "game/voice/KeyboardInput.h"

namespace game {

namespace ks = KartGame::KartSystems;

namespace {

void AddChaseCamera(engine::Scene& scene, PlayerKart& kart) {
    auto& object = scene.CreateObject("Main Camera");
    kart.camera = &object.AddComponent<engine::Camera>();
    kart.camera->farClip = 600;
    kart.camera->cullingMask = ~(1u << kStaffLayer);  // the staff has a camera of its own
    kart.chase = &object.AddComponent<engine::ChaseCamera>();
    kart.chase->target = &kart.object().transform();
    kart.chase->offset = kChaseOffset;
    kart.chase->lookOffset = kChaseLookOffset;
    kart.chase->Snap();
}

}  // namespace

PlayerKart BuildPlayerKart(engine::Scene& scene, const BuiltTrack& track) {
    PlayerKart kart;
    kart.settings.name = kPlayerKartName;
    const glm::vec3 up = track.startRotation * glm::vec3(0, 1, 0);
    kart.built = ks::BuildKart(scene, track.startPosition + up * kart.settings.RestHeight(), track.startRotation,
                               kart.settings);
    engine::GameObject& object = kart.object();

    // The voice sits on the kart's own object: it is the kart's input, and on
    // the ordinary levels it turns this object towards the next waypoint.
    kart.voice = &object.AddComponent<ks::KeyboardInput>();
    kart.built.movement->input = kart.voice;

    kart.racer = &object.AddComponent<KartGame::Track::Racer>();
    kart.racer->kartMovement.Set(kart.built.movement);
    kart.resetTrigger = &object.AddComponent<KartGame::Track::KartRepositionTrigger>();
    kart.resetTrigger->movable.Set(kart.built.movement);

    ks::KartPresentationOptions look;
    // The kart's object stands at the capsule's centre, RestHeight above the road.
    look.model.groundY = -kart.settings.RestHeight();
    kart.presentation = ks::AddKartPresentation(object, *kart.built.movement, *kart.built.movement, kart.voice, look);

    AddChaseCamera(scene, kart);
    return kart;
}

}  // namespace game
