// Collisions of a kart that moves by explicit moves: the push-out from
// overlaps, the sweep along the step's motion with what it meets acting on
// the kart, the reconciliation of the two, and the kart itself as the
// collider of another kart that runs into it.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/kart/KartMovement.h"

namespace KartGame::KartSystems {

namespace m = engine::math;

namespace {
// The sweep's sphere is a fixed size, not the capsule's.
constexpr float kSweepRadius = 0.75f;
constexpr float kSweepExtraReach = 0.2f;    // world units beyond the step's travel
constexpr float kStartInsideRayExtra = 0.5f;
// Contacts with |normal.y| at or below this are steep: walls and karts, not floors.
constexpr float kSteepNormalY = 0.2f;
}  // namespace

float KartMovement::CapsuleHeight() const {
    glm::vec3 s = glm::abs(m_Capsule->transform().lossyScale());
    return m_Capsule->height * s[std::clamp(m_Capsule->direction, 0, 2)];
}

glm::vec3 KartMovement::ComputePenetrationOffset(const glm::quat& rotationStream, glm::vec3 summedOffset) {
    glm::vec3 axis = rotationStream * m::kForward * CapsuleHeight() * 0.5f;
    glm::vec3 centre = m_RigidbodyPosition + summedOffset;
    int count = world().OverlapCapsule(centre + axis, centre - axis, m_Capsule->worldRadius(), m_ColliderBuffer,
                                       allCollidingLayers, engine::QueryTriggerInteraction::Ignore);
    const float skin = world().defaultContactOffset();
    for (int i = 0; i < count; ++i) {
        engine::Collider* other = m_ColliderBuffer[i];
        if (other == m_Capsule) continue;
        const engine::Transform& t = other->transform();
        engine::Penetration p = world().ComputePenetration(*m_Capsule, centre, rotationStream, *other, t.position(),
                                                           t.rotation());
        if (!p.overlapping) continue;
        glm::vec3 push = p.direction * (p.distance + skin);
        // Per axis the larger push wins: two walls of a corner do not add
        // up, and opposite pushes do not cancel.
        for (int k = 0; k < 3; ++k)
            if (std::abs(push[k]) > std::abs(summedOffset[k])) summedOffset[k] = push[k];
    }
    return summedOffset;
}

glm::vec3 KartMovement::SolvePenetration(const glm::quat& rotationStream) {
    glm::vec3 offset(0.0f);
    // Each pass tests the capsule where the earlier ones put it; no early exit.
    for (int i = 0; i < k_MaxPenetrationSolves; ++i) offset = ComputePenetrationOffset(rotationStream, offset);
    return offset;
}

glm::vec3 KartMovement::ProcessVelocityCollisions(float deltaTime, const glm::quat& rotationStream,
                                                  glm::vec3 penetrationOffset) {
    glm::vec3 travel = penetrationOffset + m_Velocity * deltaTime;
    float reach = glm::length(travel) + kSweepExtraReach;
    // A zero travel normalises to a zero direction: the sweep then reports
    // only what the sphere overlaps where it stands.
    engine::Ray sweep{m_RigidbodyPosition, m::Normalize(travel)};
    int count = world().SphereCastAll(sweep, kSweepRadius, m_RaycastHitBuffer, reach, allCollidingLayers,
                                      engine::QueryTriggerInteraction::Collide);
    for (int i = 0; i < count; ++i) {
        engine::RaycastHit& hit = m_RaycastHitBuffer[i];
        if (hit.collider == m_Capsule) continue;
        engine::GameObject& object = hit.collider->gameObject();
        if (auto* modifier = object.GetComponent<IKartModifier>()) AddTempModifier(modifier);
        const IKartCollider* collider = object.GetComponent<IKartCollider>();
        if (m::IsZero(hit.distance)) {
            // The sphere started inside: the ray below the kart tells what it
            // stands on instead, whatever collider that is. Its answer goes
            // to a local record, not the buffer being walked.
            engine::RaycastHit below;
            engine::Ray down{m_RigidbodyPosition, rotationStream * glm::vec3(0, -1, 0)};
            if (world().Raycast(down, below, reach + kStartInsideRayExtra, allCollidingLayers,
                                engine::QueryTriggerInteraction::Collide))
                hit = below;
        }
        if (collider) {
            m_Velocity = collider->ModifyVelocity(*this, hit);
            if (std::abs(glm::dot(hit.normal, m::kUp)) <= kSteepNormalY) OnKartCollision.Invoke();
        } else {
            penetrationOffset = ComputePenetrationOffset(rotationStream, penetrationOffset);
        }
    }
    return penetrationOffset;
}

void KartMovement::AdjustVelocityByPenetrationOffset(float deltaTime, glm::vec3& penetrationOffset) {
    glm::vec3 p = m::Project(m_Velocity * deltaTime, penetrationOffset);
    if (glm::dot(penetrationOffset, p) < 0) {
        if (glm::dot(penetrationOffset, penetrationOffset) > glm::dot(p, p)) {
            // The velocity loses its part into the obstacle; the push shrinks
            // by the travel that no longer happens.
            m_Velocity -= p / deltaTime;
            penetrationOffset += p;
        } else {
            m_Velocity += penetrationOffset / deltaTime;
            penetrationOffset = glm::vec3(0.0f);
        }
    }
    m_Movement = penetrationOffset + m_Velocity * deltaTime;
}

glm::vec3 KartMovement::ModifyVelocity(const IKartInfo& collidingKart, engine::RaycastHit) const {
    glm::vec3 velocity = collidingKart.Velocity();
    glm::vec3 away = m::Normalize(collidingKart.Position() - m_RigidbodyPosition);
    // Only a kart that is coming closer is pushed: one already leaving
    // would otherwise be sent off again in every step of the contact.
    if (glm::dot(velocity - m_Velocity, away) >= 0) return velocity;
    float w = collidingKart.CurrentStats().weight - m_ModifiedStats.weight;
    if (w > 0) return velocity;  // the heavier kart goes on
    return velocity + away * (kartToKartBump - w);
}

}  // namespace KartGame::KartSystems
