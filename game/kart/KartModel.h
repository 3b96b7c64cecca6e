#pragma once
// The kart the player looks at, built from generated meshes: a bright body,
// four wheels with tread bars and spokes (so their roll shows), a steering
// wheel, and a driver whose body and head lean with "Steering" and settle
// with a small bounce when "Grounded" comes back.
//
// Everything is a child of the kart's object, in its local frame (+Z
// forward, +Y up), with the ground under the kart at `groundY`.
#include <array>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Animator.h"
#include "engine/graphics/Color.h"

namespace KartGame::KartSystems {

struct KartModelOptions {
    // Local height of the ground under the kart (world units); the wheels stand on it.
    float groundY = -0.5f;
    engine::Color bodyColor{0.96f, 0.26f, 0.08f, 1};    // bright orange-red
    engine::Color accentColor{1.0f, 0.84f, 0.1f, 1};    // yellow stripes, wheel spokes
    engine::Color suitColor{0.12f, 0.38f, 0.95f, 1};    // the driver's jacket
    engine::Color helmetColor{0.97f, 0.97f, 0.97f, 1};  // white
    float frontWheelRadius = 0.24f;  // world units
    float rearWheelRadius = 0.28f;   // world units
};

// The parts the animation moves.
struct KartModel {
    engine::Transform* root = nullptr;  // "Kart Model", child of the kart
    engine::Transform* body = nullptr;  // the chassis
    engine::Transform* steeringWheel = nullptr;  // turns about its own +Z
    // Front left, front right, rear left, rear right; each rolls about its own +X.
    std::array<engine::Transform*, 4> wheels{};
    engine::Transform* driver = nullptr;      // the driver's body pivot (hips)
    engine::Transform* driverHead = nullptr;  // the head pivot (neck)
    float frontWheelRadius = 0;
    float rearWheelRadius = 0;
};

KartModel BuildKartModel(engine::GameObject& kart, const KartModelOptions& options = {});

// Poses the driver from the animator's "Steering" (float, -1..1) and
// "Grounded" (bool): body and head lean into the turn; leaving the ground
// lifts the driver a little, landing drops them and they settle back on a
// damped spring. Runs in LateUpdate, after the fixed steps set the parameters.
class DriverPose : public engine::Component {
public:
    engine::Animator* animator = nullptr;
    engine::Transform* body = nullptr;
    engine::Transform* head = nullptr;
    float bodyLeanDegrees = 14;  // body roll into the turn at full steering
    float headLeanDegrees = 10;  // extra head roll at full steering
    float headTurnDegrees = 20;  // head yaw into the turn at full steering
    float airborneLift = 0.05f;  // world units the body rises while in the air
    float landingSpeed = 1.5f;   // world units per second downwards given at touch-down
    float settleStiffness = 160; // 1/s^2 of the spring that brings the body back
    float settleDamping = 14;    // 1/s of the same spring

    // The body's current bounce offset along its up axis (world units).
    float bounceOffset() const { return m_Offset; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    glm::vec3 m_BodyRest{0.0f};
    glm::vec3 m_HeadRest{0.0f};
    bool m_WasGrounded = true;
    float m_Offset = 0;
    float m_Velocity = 0;
};

}  // namespace KartGame::KartSystems
