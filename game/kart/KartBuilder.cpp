#include "game/kart/KartBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace KartGame::KartSystems {

KartStats ArcadeKartStats() {
    KartStats s;
    s.acceleration = 6;          // 0 -> 15 units/s in 2.5 s at full input (5 s at the voice's half input)
    s.braking = 15;              // a full stop from top speed in 1 s
    s.coastingDrag = 4;          // rolls out from top speed in about 4 s
    s.gravity = 20;              // twice the earth's: short, snappy hops
    s.grip = 50;                 // holds a full-lock turn at top speed (needs 39); lets go a little on a drift
    s.hopHeight = 5;             // 5 units/s up: 0.6 units high, half a second in the air
    s.reverseAcceleration = 5;
    s.reverseSpeed = 5;
    s.topSpeed = 15;             // a 300-unit loop in about 65 s
    s.turnSpeed = 150;           // full lock at top speed: a turn radius of 5.7 units
    s.weight = 1;
    return s;
}

namespace {
engine::Transform* RayOrigin(engine::Scene& scene, engine::GameObject& kart, const char* name,
                             const glm::vec3& local) {
    auto& origin = scene.CreateObject(kart.name() + name, &kart);
    origin.SetLayer(kart.layer());
    origin.transform().SetLocalPosition(local);
    return &origin.transform();
}
}  // namespace

BuiltKart BuildKart(engine::Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                    const KartSettings& settings) {
    engine::Layers::SetName(kKartLayer, kKartLayerName);  // false when already named: fine
    BuiltKart built;
    auto& object = scene.CreateObject(settings.name);
    object.SetLayer(settings.layer);
    object.transform().SetPositionAndRotation(position, rotation);
    built.object = &object;
    built.body = &object.AddComponent<engine::Rigidbody>();
    built.capsule = &object.AddComponent<engine::CapsuleCollider>();
    built.capsule->radius = settings.capsuleRadius;
    built.capsule->height = settings.capsuleLength;
    built.capsule->direction = 2;
    built.frontRay = RayOrigin(scene, object, " front ray", settings.frontRay);
    built.rightRay = RayOrigin(scene, object, " right ray", settings.rightRay);
    built.leftRay = RayOrigin(scene, object, " left ray", settings.leftRay);
    built.rearRay = RayOrigin(scene, object, " rear ray", settings.rearRay);

    auto& movement = object.AddComponent<KartMovement>();
    movement.kart = settings.kartModifier;
    movement.driver = settings.driverModifier;
    movement.airborneModifier = settings.airborneModifier;
    movement.frontGroundRaycast = built.frontRay;
    movement.rightGroundRaycast = built.rightRay;
    movement.leftGroundRaycast = built.leftRay;
    movement.rearGroundRaycast = built.rearRay;
    movement.defaultStats = settings.defaultStats;
    movement.groundLayers = settings.groundLayers;
    movement.allCollidingLayers = settings.allCollidingLayers;
    built.movement = &movement;

    if (settings.addPresentation) settings.addPresentation(built);
    return built;
}

}  // namespace KartGame::KartSystems
