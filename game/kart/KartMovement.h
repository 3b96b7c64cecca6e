#pragma once
// The component that moves a kart: a kinematic arcade controller. It keeps
// its own velocity and, in every fixed step, folds its stat modifiers, probes
// the ground, hops, tilts, turns, drifts, drives, resolves overlaps and
// contacts, and then moves its rigid body by one explicit rotation and one
// explicit position. Gravity, grip and drag are its own sums, not Bullet's.
//
// The kart's object carries the rigid body, the capsule collider (its axis
// along the kart's forward) and the input component; the four ground-ray
// origins are transforms on the kart. Build karts with BuildKart
// (game/kart/KartBuilder.h) rather than by hand.
//
// The step lives in three files: KartMovement.cpp (the fixed step, driving,
// turning, hops, drifts), GroundProbe.cpp (CheckForGround) and
// KartCollisions.cpp (push-out, sweep, the kart as a collider).
#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "game/kart/GroundInfo.h"
#include "game/kart/IInput.h"
#include "game/kart/IKartCollider.h"
#include "game/kart/IKartInfo.h"
#include "game/kart/IMovable.h"
#include "game/kart/KartModifiers.h"
#include "game/kart/KartStats.h"

namespace KartGame::KartSystems {

class KartMovement : public engine::Component, public IKartCollider, public IMovable, public IKartInfo {
public:
    enum class DriftState : int {
        NotDrifting = 0,
        FacingLeft = 1,   // the nose points to the left of the direction of travel
        FacingRight = 2,  // ... to the right
    };

    static constexpr int k_MaxPenetrationSolves = 3;
    static constexpr float k_GroundToCapsuleOffsetDistance = 0.025f;  // world units: grounded = touching + this
    static constexpr float k_VelocityNormalAirborneDot = 0.5f;        // velocity leaving the ground steeper than this: airborne
    static constexpr float k_Deadzone = 0.01f;                        // |acceleration input| at or below this coasts
    // Room in the modifier lists, made once with the kart: a modifier beyond
    // them is refused with an error, never grown into inside a step.
    static constexpr std::size_t k_ModifierCapacity = 16;
    static constexpr std::size_t k_TempModifierCapacity = 8;
    static constexpr std::size_t k_QueryBufferSize = 8;

    // ---- scene data (set before the scene starts) ----
    // Stat modification for the type of kart and for the driver, folded first,
    // in this order. Not owned.
    IKartModifier* kart = nullptr;
    IKartModifier* driver = nullptr;
    // Removed from the list at the first grounded step if it is in it; nothing adds it.
    IKartModifier* airborneModifier = nullptr;
    // The drive input of this kart; a kart without one stands still (warning at start).
    IInput* input = nullptr;
    // Origins of the four ground rays: a diamond on the kart at the height of
    // the capsule's axis (front ahead, right to the right, ...).
    engine::Transform* frontGroundRaycast = nullptr;
    engine::Transform* rightGroundRaycast = nullptr;
    engine::Transform* leftGroundRaycast = nullptr;
    engine::Transform* rearGroundRaycast = nullptr;
    // The kart's stats before modifiers.
    KartStats defaultStats;
    // Layers that count as drivable ground.
    engine::LayerMask groundLayers = engine::LayerMask::Layer(0);
    // Layers of everything the kart collides with, ground included.
    engine::LayerMask allCollidingLayers = engine::LayerMask::Layer(0);
    float airborneOrientationSpeed = 60;  // degrees/s: turn towards the ground alignment when no ground is near
    float minDriftingSteering = 0.2f;     // smallest steering magnitude while drifting (0-1)
    float rotationCorrectionSpeed = 180;  // degrees/s: body towards the stream, and the drift offset unwinding
    float minDriftStartAngle = 15;        // degrees: a drift starts only beyond this angle (strict) ...
    float maxDriftStartAngle = 90;        // degrees: ... and below this one (strict)
    float kartToKartBump = 10;            // units/s: extra separation speed when another kart runs into this one

    engine::Event<> OnBecomeAirborne;
    engine::Event<> OnBecomeGrounded;
    engine::Event<> OnHop;
    engine::Event<> OnDriftStarted;
    // Raised in every normal step in which the hop button is not held (or
    // control is off), drifting or not: listeners must tolerate repeats.
    engine::Event<> OnDriftStopped;
    // Raised after an IKartCollider handled a steep contact (a wall, a kart).
    engine::Event<> OnKartCollision;

    KartMovement();

    // Appends a shared, non-owning reference; the same modifier may be in the
    // list several times and then counts as often. Null is ignored; a
    // modifier beyond k_ModifierCapacity is refused with an error.
    void AddKartModifier(IKartModifier* kartModifier);
    // Removes the first occurrence; a modifier that is not in the list changes nothing.
    void RemoveKartModifier(IKartModifier* kartModifier);
    // Removes every occurrence (for a modifier whose owner goes away).
    void RemoveAllOccurrences(const IKartModifier* kartModifier);
    std::span<IKartModifier* const> currentModifiers() const { return m_CurrentModifiers; }

    DriftState driftState() const { return m_DriftState; }
    glm::quat driftOffset() const { return m_DriftOffset; }
    // False when the kart's scene data cannot drive (no input, no body or
    // capsule, a zero capsule radius or top speed): such a kart stands still.
    bool canDrive() const { return m_CanDrive; }

    // ---- IKartCollider: this kart, run into by another ----
    glm::vec3 ModifyVelocity(const IKartInfo& collidingKart, engine::RaycastHit collisionHit) const override;

    // ---- IControllable / IMovable ----
    void EnableControl() override { m_HasControl = true; }
    void DisableControl() override;
    bool IsControlled() const override { return m_HasControl; }
    // The kart lands exactly on Position() + positionDelta, turned by
    // rotationDelta from Rotation(). A rotation delta that is not a unit
    // quaternion counts as no turn; non-finite deltas are refused (warning).
    void ForceMove(const glm::vec3& positionDelta, const glm::quat& rotationDelta) override;
    Track::IRacer* GetRacer() override { return m_Racer; }
    IKartInfo& GetKartInfo() override { return *this; }

    // ---- IKartInfo ----
    glm::vec3 Position() const override { return m_RigidbodyPosition; }
    glm::quat Rotation() const override;
    const KartStats& CurrentStats() const override { return m_ModifiedStats; }
    glm::vec3 Velocity() const override { return m_Velocity; }
    glm::vec3 Movement() const override { return m_Movement; }
    float LocalSpeed() const override;
    bool IsGrounded() const override { return m_IsGrounded; }
    GroundInfo CurrentGroundInfo() const override { return m_CurrentGroundInfo; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    friend struct KartMovementProbe;  // tests reach the ground probe directly

    // The input of one step, read once; none at all while a value is not a finite number.
    struct StepInput {
        float acceleration = 0;
        float steering = 0;
        bool hopPressed = false;
        bool hopHeld = false;
    };

    // ---- the fixed step (KartMovement.cpp) ----
    bool CheckSceneData();
    StepInput ReadInput();
    bool ApplyPendingTeleport();
    void Hop(const glm::quat& rotationStream, const GroundInfo& currentGroundInfo);
    void ApplyAirborneModifier(const GroundInfo& currentGroundInfo);
    void GroundNormal(float deltaTime, glm::quat& rotationStream, const GroundInfo& currentGroundInfo,
                      const GroundInfo& nextGroundInfo) const;
    void TurnKart(float deltaTime, glm::quat& rotationStream) const;
    void StartDrift(const GroundInfo& currentGroundInfo, const GroundInfo& nextGroundInfo,
                    const glm::quat& rotationStream);
    void StopDrift(float deltaTime);
    void CalculateDrivingVelocity(float deltaTime, const GroundInfo& groundInfo, const glm::quat& rotationStream);
    void ClearTempModifiers();
    void AddTempModifier(IKartModifier* kartModifier);
    glm::vec3 LocalVelocity(const glm::quat& rotationStream) const;

    // ---- the ground probe (GroundProbe.cpp) ----
    GroundInfo CheckForGround(float deltaTime, const glm::quat& rotationStream, const glm::vec3& offset);
    bool GetNearestFromRaycast(const engine::Ray& ray, float rayDistance, engine::LayerMask layerMask,
                               engine::QueryTriggerInteraction query, engine::RaycastHit& hit);

    // ---- collisions (KartCollisions.cpp) ----
    glm::vec3 SolvePenetration(const glm::quat& rotationStream);
    glm::vec3 ComputePenetrationOffset(const glm::quat& rotationStream, glm::vec3 summedOffset);
    glm::vec3 ProcessVelocityCollisions(float deltaTime, const glm::quat& rotationStream, glm::vec3 penetrationOffset);
    void AdjustVelocityByPenetrationOffset(float deltaTime, glm::vec3& penetrationOffset);
    float CapsuleHeight() const;

    engine::PhysicsWorld& world() const { return *m_World; }

    IInput* m_Input = nullptr;
    StepInput m_StepInput;  // this step's input, read once at its start
    glm::vec3 m_RigidbodyPosition{0.0f};
    glm::vec3 m_Velocity{0.0f};
    glm::vec3 m_Movement{0.0f};
    bool m_IsGrounded = false;
    GroundInfo m_CurrentGroundInfo;
    engine::Rigidbody* m_Rigidbody = nullptr;
    engine::CapsuleCollider* m_Capsule = nullptr;
    Track::IRacer* m_Racer = nullptr;
    std::vector<IKartModifier*> m_CurrentModifiers;
    std::vector<IKartModifier*> m_TempModifiers;
    KartStats m_ModifiedStats;
    std::array<engine::RaycastHit, k_QueryBufferSize> m_RaycastHitBuffer{};
    std::array<engine::Collider*, k_QueryBufferSize> m_ColliderBuffer{};
    glm::quat m_DriftOffset{1.0f, 0.0f, 0.0f, 0.0f};
    DriftState m_DriftState = DriftState::NotDrifting;
    bool m_HasControl = false;
    glm::vec3 m_RepositionPositionDelta{0.0f};
    glm::quat m_RepositionRotationDelta{1.0f, 0.0f, 0.0f, 0.0f};

    engine::PhysicsWorld* m_World = nullptr;
    bool m_CanDrive = false;
    bool m_WarnedBadInput = false;
    bool m_WarnedFullList = false;
    bool m_WarnedBadState = false;
};

}  // namespace KartGame::KartSystems
