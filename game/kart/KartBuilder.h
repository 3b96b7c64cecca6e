#pragma once
// The one place that builds a kart: its object on the kart layer, the
// kinematic rigid body, the capsule, the four ground-ray origins and the
// KartMovement with its tuning. The scene, the tests and the benchmarks all
// build their karts here, so a test drives the kart a player drives.
//
// The caller adds the input component and sets `movement->input` (the voice
// input, a gamepad, or a scripted input in tests), and adds the racer; both
// before the scene starts (KartMovement reads them at Start).
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/kart/KartMovement.h"
#include "game/kart/KartStats.h"

namespace KartGame::KartSystems {

// Karts collide with each other but never stand on each other: the kart
// layer is in every kart's colliding layers and in no kart's ground layers.
inline constexpr int kKartLayer = 8;
inline constexpr const char* kKartLayerName = "Kart";

// The arcade tuning: top speed in 2.5 s, a 90-degree corner of a 12-unit road
// at top speed, a hop of about 0.6 units that is seen, grip that holds a full
// turn at top speed (see docs/architecture.md for the sums).
KartStats ArcadeKartStats();

struct BuiltKart;

struct KartSettings {
    std::string name = "Kart";
    // Before the kart and driver modifiers (units: see KartStats).
    KartStats defaultStats = ArcadeKartStats();
    // Not owned; they must outlive the kart. Folded in this order. Null: none.
    IKartModifier* kartModifier = nullptr;
    IKartModifier* driverModifier = nullptr;
    IKartModifier* airborneModifier = nullptr;

    // The capsule, along the kart's forward (world units). The radius is also
    // the height of the ray origins above the ground at rest; 0 or less makes
    // a kart that stands still (with a warning).
    float capsuleRadius = 0.5f;
    // Cap to cap. The bounce sparks clamp the capsule's height to 0..1 when
    // they wake (a rule of the presentation that changes the collision
    // shape), so the kart is tuned and tested at a length already inside
    // that range: with the presentation added, it drives exactly as in the
    // tests. At twice the radius the capsule is a sphere.
    float capsuleLength = 1.0f;

    // Kart-local origins of the ground rays, at the height of the capsule's
    // axis. The 3- and 4-hit ground normal is not normalised: its length on
    // flat ground is 2 x (half width) x (half length) of this diamond, so
    // 0.5 x 1.0 gives a unit normal and the "leaving the ground" test means
    // what it says.
    glm::vec3 frontRay{0.0f, 0.0f, 1.0f};
    glm::vec3 rightRay{0.5f, 0.0f, 0.0f};
    glm::vec3 leftRay{-0.5f, 0.0f, 0.0f};
    glm::vec3 rearRay{0.0f, 0.0f, -1.0f};

    int layer = kKartLayer;
    // Drivable ground: everything but karts.
    engine::LayerMask groundLayers = engine::LayerMask::Layer(0);
    // Everything the kart collides with, other karts included.
    engine::LayerMask allCollidingLayers = engine::LayerMask::Layer(0) | engine::LayerMask::Layer(kKartLayer);

    // Called last with the built kart, to add what it looks and sounds like
    // (model, animation, particles, engine sound). Empty: a kart of colliders only.
    std::function<void(BuiltKart&)> addPresentation;

    // The height of the kart's centre above flat ground when it rests there:
    // the capsule radius plus the contact offset.
    float RestHeight() const { return capsuleRadius + engine::PhysicsWorld::kDefaultContactOffset; }
};

struct BuiltKart {
    engine::GameObject* object = nullptr;
    KartMovement* movement = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Transform* frontRay = nullptr;
    engine::Transform* rightRay = nullptr;
    engine::Transform* leftRay = nullptr;
    engine::Transform* rearRay = nullptr;
};

// A kart whose centre (the capsule's axis) stands at `position`, turned by
// `rotation`. Place it at ground point + up x settings.RestHeight() to start
// it resting on the ground.
BuiltKart BuildKart(engine::Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                    const KartSettings& settings = {});

}  // namespace KartGame::KartSystems
