#pragma once
// Turns the kart's state into what the player sees of it: feeds the driver's
// animator ("Steering", "Grounded"), turns the steering wheel, rolls the four
// wheels with the kart's speed and steers the front wheels with the input.
// It never changes how the kart drives.
//
// The shown steering follows the input in the fixed step (the same smoothing
// at any frame rate); the wheels and the steering wheel are posed in
// LateUpdate, after the kart has moved for the frame.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Animator.h"
#include "game/kart/IInput.h"
#include "game/kart/IKartInfo.h"
#include "game/util/RequireInterface.h"

namespace KartGame::KartSystems {

class KartAnimation : public engine::Component {
public:
    // One wheel of the kart.
    struct Wheel {
        engine::Transform* wheelTransform = nullptr;
        // The axis the wheel rolls about, in the wheel's own frame.
        glm::vec3 axelAxis{1, 0, 0};
        // The axis a front wheel steers about, in world coordinates (not the
        // wheel's or the kart's frame); ignored for the rear wheels.
        glm::vec3 steeringAxis{0, 1, 0};

        // Normalises the axes and keeps the wheel's own rotation as steer-less.
        void Setup();
        void StoreDefaultRotation();
        void SetToDefaultRotation();
        // Rolls by rotationAngle degrees about the axle, in the wheel's own frame.
        void TurnWheel(float rotationAngle);
        // Steers by rotationAngle degrees about the steering axis, in world coordinates.
        void SteerWheel(float rotationAngle);

        glm::vec3 m_NormalizedAxelAxis{0.0f};
        glm::vec3 m_NormalizedSteeringAxis{0.0f};
        glm::quat m_SteerlessLocalRotation{1, 0, 0, 0};
    };

    // The animator's identifiers of "Steering" (float) and "Grounded" (bool).
    static constexpr int k_HashSteering = engine::Animator::StringToHash("Steering");
    static constexpr int k_HashGrounded = engine::Animator::StringToHash("Grounded");

    InterfaceLink<IInput> input;
    engine::Animator* playerAnimator = nullptr;
    InterfaceLink<IKartInfo> kartMovement;
    // Steering units per second the shown steering moves towards the input.
    float steeringAnimationDamping = 10;
    engine::Transform* steeringWheel = nullptr;
    // Degrees the steering wheel turns at full steering (+-1).
    float maxSteeringWheelAngle = 90;
    // In the steering wheel's own frame.
    glm::vec3 steeringWheelRotationAxis{0, 0, 1};
    // World units; 0 or less means that axle does not roll (with a warning).
    float frontWheelRadius = 0.3f;
    float rearWheelRadius = 0.3f;
    // Degrees the front wheels steer at full steering.
    float maxSteeringAngle = 30;
    Wheel frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;

    float smoothedSteeringInput() const { return m_SmoothedSteeringInput; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    float InverseRadius(float radius, const char* which) const;

    IInput* m_Input = nullptr;
    IKartInfo* m_KartMovement = nullptr;
    glm::quat m_DefaultSteeringWheelLocalRotation{1, 0, 0, 0};
    glm::vec3 m_NormalizedSteeringWheelRotationAxis{0.0f};
    float m_InverseFrontWheelRadius = 0;
    float m_InverseRearWheelRadius = 0;
    float m_SmoothedSteeringInput = 0;
};

}  // namespace KartGame::KartSystems
