/*
 * Drives a kart's visible wheels, steering wheel and driver animator from its speed and steering
 * input. Start resolves the links and captures the rest rotations, the fixed step moves
 * m_SmoothedSteeringInput towards the input, and LateUpdate reads that value to pose the parts. A
 * front wheel's stored rotation collects the roll but no steering, so the order reset, roll,
 * store, steer has to hold.
 */
#include "game/kart/KartAnimation.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace KartGame::KartSystems {
namespace math = engine::math;

namespace {
// Radians to degrees: the rolled arc (speed x time / radius) as an angle.
constexpr float k_RadToDeg = 57.29578f;
}  // namespace

// ---- Wheel ----

void KartAnimation::Wheel::Setup() {
    m_NormalizedAxelAxis = math::Normalize(axelAxis);
    m_NormalizedSteeringAxis = math::Normalize(steeringAxis);
    if (wheelTransform) m_SteerlessLocalRotation = wheelTransform->localRotation();
}
// Call it after the roll and before SteerWheel, or the steering angle becomes part of the stored
// rotation.
void KartAnimation::Wheel::StoreDefaultRotation() {
    if (wheelTransform) m_SteerlessLocalRotation = wheelTransform->localRotation();
}
void KartAnimation::Wheel::SetToDefaultRotation() {
    if (wheelTransform) wheelTransform->SetLocalRotation(m_SteerlessLocalRotation);
}
void KartAnimation::Wheel::TurnWheel(float rotationAngle) {
    if (!wheelTransform) return;
    wheelTransform->SetLocalRotation(wheelTransform->localRotation() *
                                     math::AngleAxis(rotationAngle, m_NormalizedAxelAxis));
}
void KartAnimation::Wheel::SteerWheel(float rotationAngle) {
    if (!wheelTransform) return;
    wheelTransform->SetRotation(math::AngleAxis(rotationAngle, m_NormalizedSteeringAxis) * wheelTransform->rotation());
}

// ---- KartAnimation ----

float KartAnimation::InverseRadius(float radius, const char* which) const {
    // NaN fails the comparison and infinity the finite test; a radius of 0.3 gives 3.33.
    if (radius > 0 && std::isfinite(radius)) return 1 / radius;
    engine::Log::Warning("KartAnimation on \"" + gameObject().name() + "\": " + which +
                         " wheel radius is not above 0; those wheels do not roll");
    // A zero inverse turns every later roll angle into 0, so LateUpdate needs no check of its own.
    return 0;
}

void KartAnimation::Start() {
    for (Wheel* w : {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel}) w->Setup();

    m_KartMovement = kartMovement.Resolve();
    m_Input = input.Resolve();
    if (!m_KartMovement)
        engine::Log::Warning("KartAnimation on \"" + gameObject().name() +
                             "\": kartMovement does not implement IKartInfo; the wheels stand still");
    // No input at all is a kart nobody steers; a link to something else is a mistake.
    if (!m_Input && input.target())
        engine::Log::Warning("KartAnimation on \"" + gameObject().name() +
                             "\": input does not implement IInput; the wheels stay straight");

    if (steeringWheel) m_DefaultSteeringWheelLocalRotation = steeringWheel->localRotation();
    m_NormalizedSteeringWheelRotationAxis = math::Normalize(steeringWheelRotationAxis);
    m_InverseFrontWheelRadius = InverseRadius(frontWheelRadius, "the front");
    m_InverseRearWheelRadius = InverseRadius(rearWheelRadius, "the rear");
}

void KartAnimation::FixedUpdate() {
    const float steering = m_Input ? m_Input->Steering() : 0.0f;
    // The step is capped, not proportional: at a damping of 10 and a 0.02 s step it moves by up to
    // 0.2, so an input of 0.75 is reached as 0.2, 0.4, 0.6, 0.75.
    m_SmoothedSteeringInput =
        math::MoveTowards(m_SmoothedSteeringInput, steering, steeringAnimationDamping * time().deltaTime());
    // Comes after the smoothing because the wheels need the smoothed value even without an
    // animator.
    if (!playerAnimator) return;
    playerAnimator->SetFloat(k_HashSteering, m_SmoothedSteeringInput);
    if (m_KartMovement) playerAnimator->SetBool(k_HashGrounded, m_KartMovement->IsGrounded());
}

void KartAnimation::LateUpdate() {
    if (steeringWheel) {
        // Built from the rest rotation each frame, so the angle is absolute: 0.75 x 90 gives 67.5
        // degrees.
        const glm::vec3 euler = m_NormalizedSteeringWheelRotationAxis * (maxSteeringWheelAngle * m_SmoothedSteeringInput);
        steeringWheel->SetLocalRotation(m_DefaultSteeringWheelLocalRotation * math::FromEuler(euler));
    }

    const float speed = m_KartMovement ? m_KartMovement->LocalSpeed() : 0.0f;
    // Roll adds up in the wheels' rotations, so a single non-finite speed would spoil them for
    // good.
    const float travelled = std::isfinite(speed) ? speed * time().deltaTime() : 0.0f;
    // Distance over radius is the angle in radians: 15 units/s for 1/60 s is 0.25 units, / 0.3 =
    // 0.83 rad, about 48 degrees.
    const float frontRoll = travelled * m_InverseFrontWheelRadius * k_RadToDeg;
    const float rearRoll = travelled * m_InverseRearWheelRadius * k_RadToDeg;

    // The front wheels shed last frame's steering before they roll, so it never accumulates.
    frontLeftWheel.SetToDefaultRotation();
    frontRightWheel.SetToDefaultRotation();
    frontLeftWheel.TurnWheel(frontRoll);
    frontRightWheel.TurnWheel(frontRoll);
    // The rear wheels are never steered, so their roll can build up directly on the live rotation.
    rearLeftWheel.TurnWheel(rearRoll);
    rearRightWheel.TurnWheel(rearRoll);
    frontLeftWheel.StoreDefaultRotation();
    frontRightWheel.StoreDefaultRotation();
    const float steer = m_SmoothedSteeringInput * maxSteeringAngle;
    frontLeftWheel.SteerWheel(steer);
    frontRightWheel.SteerWheel(steer);
}

}  // namespace KartGame::KartSystems
