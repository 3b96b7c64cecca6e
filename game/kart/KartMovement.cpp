#include "game/kart/KartMovement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/track/IRacer.h"

namespace KartGame::KartSystems {

namespace m = engine::math;

namespace {
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool Finite(const KartStats& s) {
    for (float v : {s.acceleration, s.braking, s.coastingDrag, s.gravity, s.grip, s.hopHeight, s.reverseAcceleration,
                    s.reverseSpeed, s.topSpeed, s.turnSpeed, s.weight})
        if (!std::isfinite(v)) return false;
    return true;
}
// A rate handed to MoveTowards: a negative one would move away from the
// target without bound, so rates below zero count as zero.
float Rate(float unitsPerSecond, float deltaTime) { return std::max(0.0f, unitsPerSecond * deltaTime); }
}  // namespace

KartMovement::KartMovement() {
    m_CurrentModifiers.reserve(k_ModifierCapacity);
    m_TempModifiers.reserve(k_TempModifierCapacity);
}

// ---- modifiers ----

void KartMovement::AddKartModifier(IKartModifier* kartModifier) {
    if (!kartModifier) return;
    if (m_CurrentModifiers.size() >= k_ModifierCapacity) {
        if (!m_WarnedFullList)
            engine::Log::Error("KartMovement on '" + gameObject().name() + "': more than " +
                               std::to_string(k_ModifierCapacity) + " stat modifiers; the extra ones are refused");
        m_WarnedFullList = true;
        return;
    }
    m_CurrentModifiers.push_back(kartModifier);
}

void KartMovement::RemoveKartModifier(IKartModifier* kartModifier) {
    auto it = std::find(m_CurrentModifiers.begin(), m_CurrentModifiers.end(), kartModifier);
    if (it != m_CurrentModifiers.end()) m_CurrentModifiers.erase(it);
}

void KartMovement::RemoveAllOccurrences(const IKartModifier* kartModifier) {
    std::erase(m_CurrentModifiers, kartModifier);
    std::erase(m_TempModifiers, kartModifier);
}

void KartMovement::AddTempModifier(IKartModifier* kartModifier) {
    if (m_TempModifiers.size() >= k_TempModifierCapacity) return;  // a sweep reports at most 8 hits
    std::size_t before = m_CurrentModifiers.size();
    AddKartModifier(kartModifier);
    // Only what went in comes out again: a refused one must not take an
    // earlier occurrence (a pad's boost) with it at the next clear.
    if (m_CurrentModifiers.size() > before) m_TempModifiers.push_back(kartModifier);
}

void KartMovement::ClearTempModifiers() {
    for (IKartModifier* modifier : m_TempModifiers) RemoveKartModifier(modifier);
    m_TempModifiers.clear();
}

void KartMovement::ApplyAirborneModifier(const GroundInfo& currentGroundInfo) {
    if (airborneModifier && currentGroundInfo.isGrounded) RemoveKartModifier(airborneModifier);
}

// ---- control and teleport ----

void KartMovement::DisableControl() {
    m_DriftState = DriftState::NotDrifting;
    m_HasControl = false;
}

void KartMovement::ForceMove(const glm::vec3& positionDelta, const glm::quat& rotationDelta) {
    if (!Finite(positionDelta) || !Finite(rotationDelta)) {
        engine::Log::Warning("KartMovement on '" + gameObject().name() + "': a move by a non-finite delta is refused");
        return;
    }
    m_Velocity = glm::vec3(0.0f);
    m_DriftState = DriftState::NotDrifting;
    m_RepositionPositionDelta = positionDelta;
    // A checkpoint without ground hands over a zero rotation: no turn, not a collapse to nothing.
    float length2 = glm::dot(rotationDelta, rotationDelta);
    m_RepositionRotationDelta = std::abs(length2 - 1.0f) < 1e-3f ? rotationDelta : m::Identity();
}

bool KartMovement::ApplyPendingTeleport() {
    bool moves = glm::dot(m_RepositionPositionDelta, m_RepositionPositionDelta) > m::kSmallestFloat;
    bool turns = !m::RotationsEqual(m_RepositionRotationDelta, m::Identity());
    if (!moves && !turns) return false;
    // Callers measure the delta from Position(), the pose at the start of the
    // last step, so it is applied there: the kart lands exactly on the
    // target, not one step's travel beyond it.
    glm::vec3 target = m_RigidbodyPosition + m_RepositionPositionDelta;
    glm::quat turned = glm::normalize(m_RepositionRotationDelta * m_Rigidbody->rotation());
    m_Rigidbody->MovePosition(target);
    m_Rigidbody->MoveRotation(turned);
    m_RigidbodyPosition = target;
    m_Movement = glm::vec3(0.0f);
    m_RepositionPositionDelta = glm::vec3(0.0f);
    m_RepositionRotationDelta = m::Identity();
    return true;
}

// ---- IKartInfo ----

glm::quat KartMovement::Rotation() const { return transform().rotation(); }

float KartMovement::LocalSpeed() const {
    return (glm::inverse(Rotation()) * glm::inverse(m_DriftOffset) * m_Velocity).z;
}

glm::vec3 KartMovement::LocalVelocity(const glm::quat& rotationStream) const {
    return glm::inverse(rotationStream) * glm::inverse(m_DriftOffset) * m_Velocity;
}

// ---- start-up ----

bool KartMovement::CheckSceneData() {
    std::string problems;
    auto problem = [&](const char* what) { problems += problems.empty() ? what : std::string("; ") + what; };
    if (!m_Input) problem("no drive input (IInput)");
    if (!m_Rigidbody) problem("no Rigidbody on its object");
    if (!m_Capsule) {
        problem("no CapsuleCollider on its object");
    } else {
        float r = m_Capsule->worldRadius();
        if (!(r > 0) || !std::isfinite(r) || !std::isfinite(m_Capsule->height)) problem("a capsule radius of 0");
    }
    if (!frontGroundRaycast || !rightGroundRaycast || !leftGroundRaycast || !rearGroundRaycast)
        problem("a ground ray origin is missing");
    KartStats folded;
    KartStats::GetModifiedStats(m_CurrentModifiers, defaultStats, folded);
    if (!Finite(folded)) problem("a stat that is not a finite number");
    else if (!(folded.topSpeed > 0)) problem("a top speed of 0");
    if (problems.empty()) return true;
    engine::Log::Warning("KartMovement on '" + gameObject().name() + "' stands still: " + problems);
    return false;
}

void KartMovement::Start() {
    m_Input = input;
    m_Rigidbody = GetComponent<engine::Rigidbody>();
    m_Capsule = GetComponent<engine::CapsuleCollider>();
    m_Racer = GetComponent<Track::IRacer>();
    m_World = &scene().GetOrCreateSystem<engine::PhysicsWorld>();
    AddKartModifier(kart);
    AddKartModifier(driver);
    m_RigidbodyPosition = transform().position();
    m_CanDrive = CheckSceneData();
}

// ---- the fixed step ----

KartMovement::StepInput KartMovement::ReadInput() {
    StepInput in;
    if (!m_Input) return in;
    in.acceleration = m_Input->Acceleration();
    in.steering = m_Input->Steering();
    in.hopPressed = m_Input->HopPressed();
    in.hopHeld = m_Input->HopHeld();
    if (!std::isfinite(in.acceleration) || !std::isfinite(in.steering)) {
        // A broken input drives nothing at all (not even straight on): the
        // kart rolls to a stop and waits for numbers again.
        if (!m_WarnedBadInput)
            engine::Log::Warning("KartMovement on '" + gameObject().name() +
                                 "': the drive input is not a finite number; the kart takes no input while it lasts");
        m_WarnedBadInput = true;
        in = StepInput{};
    }
    return in;
}

void KartMovement::FixedUpdate() {
    // A paused game does nothing, and a pending teleport waits.
    if (m::IsZero(time().timeScale())) return;
    if (!m_CanDrive) {
        // A kart that cannot drive still folds its stats (a pad's boost shows
        // in CurrentStats) but never moves.
        KartStats::GetModifiedStats(m_CurrentModifiers, defaultStats, m_ModifiedStats);
        ClearTempModifiers();
        return;
    }
    // A teleport step does only the teleport.
    if (ApplyPendingTeleport()) return;
    // Nothing moves until the physics step: one sync serves every query of the step.
    engine::PhysicsWorld::QueryBatch batch(world());
    // Where the step starts, and this step's stats (one-step modifiers have now counted once).
    m_RigidbodyPosition = m_Rigidbody->position();
    KartStats::GetModifiedStats(m_CurrentModifiers, defaultStats, m_ModifiedStats);
    ClearTempModifiers();
    // The ground under the kart as it will be after this step's travel.
    m_StepInput = ReadInput();
    glm::quat stream = m_Rigidbody->rotation();
    const float deltaTime = time().deltaTime();
    m_CurrentGroundInfo = CheckForGround(deltaTime, stream, glm::vec3(0.0f));
    Hop(stream, m_CurrentGroundInfo);
    if (m_CurrentGroundInfo.isGrounded && !m_IsGrounded) OnBecomeGrounded.Invoke();
    if (!m_CurrentGroundInfo.isGrounded && m_IsGrounded) OnBecomeAirborne.Invoke();
    m_IsGrounded = m_CurrentGroundInfo.isGrounded;
    ApplyAirborneModifier(m_CurrentGroundInfo);
    // The ground one step further on decides the tilt and whether this is a landing.
    const GroundInfo nextGroundInfo = CheckForGround(deltaTime, stream, m_Velocity * deltaTime);
    GroundNormal(deltaTime, stream, m_CurrentGroundInfo, nextGroundInfo);
    TurnKart(deltaTime, stream);
    StartDrift(m_CurrentGroundInfo, nextGroundInfo, stream);
    StopDrift(deltaTime);
    CalculateDrivingVelocity(deltaTime, m_CurrentGroundInfo, stream);
    // Push-out and contacts.
    glm::vec3 penetrationOffset = SolvePenetration(stream);
    penetrationOffset = ProcessVelocityCollisions(deltaTime, stream, penetrationOffset);
    // The body follows the stream at a bounded rate.
    stream = m::RotateTowards(m_Rigidbody->rotation(), stream, rotationCorrectionSpeed * deltaTime);
    AdjustVelocityByPenetrationOffset(deltaTime, penetrationOffset);
    if (!Finite(m_Velocity) || !Finite(m_Movement) || !Finite(stream)) {
        // Never hand a non-number to the transform or the collision world.
        if (!m_WarnedBadState)
            engine::Log::Warning("KartMovement on '" + gameObject().name() +
                                 "': the step gave a non-finite motion; the kart stops");
        m_WarnedBadState = true;
        m_Velocity = glm::vec3(0.0f);
        m_Movement = glm::vec3(0.0f);
        return;
    }
    m_Rigidbody->MoveRotation(stream);
    m_Rigidbody->MovePosition(m_RigidbodyPosition + m_Movement);
}

void KartMovement::Hop(const glm::quat& rotationStream, const GroundInfo& currentGroundInfo) {
    // A velocity change only: this step's ground state stays as it was.
    if (!currentGroundInfo.isGrounded || !m_StepInput.hopPressed || !m_HasControl) return;
    m_Velocity += rotationStream * m::kUp * m_ModifiedStats.hopHeight;
    OnHop.Invoke();
}

void KartMovement::GroundNormal(float deltaTime, glm::quat& rotationStream, const GroundInfo& currentGroundInfo,
                                const GroundInfo& nextGroundInfo) const {
    // The live rotation, not the stream: the tilt is measured from the body as it stands.
    glm::vec3 kartUp = m_Rigidbody->rotation() * m::kUp;
    glm::quat current = m::FromToRotation(kartUp, currentGroundInfo.normal);
    glm::quat next = m::FromToRotation(kartUp, nextGroundInfo.normal);
    if (nextGroundInfo.isCloseToGround)
        rotationStream = m::RotateTowards(current, next, 0.5f) * rotationStream;
    else
        // The target is the alignment itself, so a kart high in the air also
        // turns its heading towards world +Z.
        rotationStream = m::RotateTowards(rotationStream, next, airborneOrientationSpeed * deltaTime);
}

void KartMovement::TurnKart(float deltaTime, glm::quat& rotationStream) const {
    glm::vec3 local = LocalVelocity(rotationStream);
    // Mirrored while rolling backwards; standing still counts as forwards.
    float steering = m_HasControl ? m::Sign(local.z) * m_StepInput.steering : 0.0f;
    if (m_DriftState == DriftState::FacingRight) steering = m::Clamp(steering, minDriftingSteering, 1);
    if (m_DriftState == DriftState::FacingLeft) steering = m::Clamp(steering, -1, -minDriftingSteering);
    float moving = glm::dot(m_Velocity, m_Velocity) > 0 ? 1.0f : 0.0f;
    float turn = steering * m_ModifiedStats.turnSpeed * moving * deltaTime;
    rotationStream = rotationStream * m::Yaw(turn);
}

void KartMovement::StartDrift(const GroundInfo& currentGroundInfo, const GroundInfo& nextGroundInfo,
                              const glm::quat& rotationStream) {
    // Only at the moment of landing, with the hop button held.
    if (!m_StepInput.hopHeld || currentGroundInfo.isGrounded || !nextGroundInfo.isGrounded || !m_HasControl ||
        m_DriftState != DriftState::NotDrifting)
        return;
    glm::vec3 nose = rotationStream * m::kForward;
    nose.y = 0;
    glm::vec3 travel = m_Velocity;
    travel.y = 0;
    float angle = m::SignedAngle(m::Normalize(nose), m::Normalize(travel), m::kUp);
    if (minDriftStartAngle < angle && angle < maxDriftStartAngle)
        m_DriftState = DriftState::FacingLeft;
    else if (-maxDriftStartAngle < angle && angle < -minDriftStartAngle)
        m_DriftState = DriftState::FacingRight;
    else
        return;
    m_DriftOffset = m::Yaw(angle);
    OnDriftStarted.Invoke();
}

void KartMovement::StopDrift(float deltaTime) {
    if (m_StepInput.hopHeld && m_HasControl) return;
    m_DriftOffset = m::RotateTowards(m_DriftOffset, m::Identity(), rotationCorrectionSpeed * deltaTime);
    m_DriftState = DriftState::NotDrifting;
    OnDriftStopped.Invoke();
}

void KartMovement::CalculateDrivingVelocity(float deltaTime, const GroundInfo& groundInfo,
                                            const glm::quat& rotationStream) {
    const KartStats& s = m_ModifiedStats;
    glm::vec3 local = LocalVelocity(rotationStream);
    if (groundInfo.isGrounded) {
        local.x = m::MoveTowards(local.x, 0, Rate(s.grip, deltaTime));
        // Without control the kart brakes to a standstill, then coasts.
        float a = m_HasControl ? m_StepInput.acceleration : (local.z > 0.05f ? -1.0f : 0.0f);
        // The dead zone includes its bounds: at exactly +-0.01 no other rule
        // has a sensible rate.
        if (std::abs(a) <= k_Deadzone)
            local.z = m::MoveTowards(local.z, 0, Rate(s.coastingDrag, deltaTime));
        else if (a > k_Deadzone)
            local.z = m::MoveTowards(local.z, s.topSpeed, Rate(a * s.acceleration, deltaTime));
        else if (local.z > k_Deadzone)
            local.z = m::MoveTowards(local.z, 0, Rate(-a * s.braking, deltaTime));
        else
            local.z = m::MoveTowards(local.z, -s.reverseSpeed, Rate(-a * s.reverseAcceleration, deltaTime));
    }
    if (groundInfo.isCapsuleTouching) local.y = std::max(0.0f, local.y);
    m_Velocity = (m_DriftOffset * rotationStream) * local;
    if (!groundInfo.isCapsuleTouching) m_Velocity += glm::vec3(0, -1, 0) * s.gravity * deltaTime;
}

}  // namespace KartGame::KartSystems
