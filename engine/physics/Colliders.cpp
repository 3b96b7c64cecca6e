/*
 * Ties colliders and kinematic bodies to their scene's physics world and works out the shape data
 * that depends on the object. Enabling a component fetches the world, creating it if needed, and
 * registers there; disabling or destroying it unregisters. Requested moves wait in the body until
 * they are applied to the transform together.
 */
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // Only a registered collider touches the world: the world outlives the
    // scene's objects and forgets the colliders it still holds when it goes.
    if (m_World && m_Body) m_World->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
    m_World = &scene().GetOrCreateSystem<PhysicsWorld>();
    m_World->Register(*this);
}

void Collider::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

// Scale factors count by size, not sign. With direction 1 and scale (2, 3, -4) the larger factor
// across is 4, so a radius of 0.5 becomes 2.
float CapsuleCollider::worldRadius() const {
    glm::vec3 s = glm::abs(transform().lossyScale());
    int axis = std::clamp(direction, 0, 2);
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    return radius * across;
}

void CapsuleCollider::WorldSegment(glm::vec3& a, glm::vec3& b) const {
    const Transform& t = transform();
    glm::vec3 s = t.lossyScale();
    int axis = std::clamp(direction, 0, 2);
    float r = worldRadius();
    // Half the scaled height less one cap: height 2 at scale 3 with world radius 2 gives 3 - 2 =
    // 1. The clamp at zero makes a short capsule a sphere, with a and b equal.
    float half = std::max(0.0f, 0.5f * height * std::abs(s[axis]) - r);
    glm::vec3 localAxis(0.0f);
    localAxis[axis] = 1.0f;
    glm::vec3 c = t.position() + t.rotation() * (center * s);
    glm::vec3 d = t.rotation() * localAxis * half;
    a = c - d;
    b = c + d;
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    const std::size_t n = vertices.size();
    // One or two leftover indices at the end form no triangle and are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= n || b >= n || c >= n || a == b || b == c || a == c) continue;
        kept.insert(kept.end(), {a, b, c});
    }
    m_Vertices = std::move(vertices);
    m_Indices = std::move(kept);
    // Changes on every call, even with identical data, so a copy built from an older mesh can be
    // recognised.
    ++m_Version;
}

Rigidbody::~Rigidbody() {
    if (m_World && m_Registered) m_World->Unregister(*this);
}

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::OnEnable() {
    m_World = &scene().GetOrCreateSystem<PhysicsWorld>();
    m_World->Register(*this);
}

void Rigidbody::OnDisable() {
    if (m_World && m_Registered) m_World->Unregister(*this);
}

void Rigidbody::ApplyPendingMoves() {
    if (m_PendingPosition) transform().SetPosition(*m_PendingPosition);
    if (m_PendingRotation) transform().SetRotation(*m_PendingRotation);
    // Cleared once applied, so that a request does not pull the object back on a later step.
    m_PendingPosition.reset();
    m_PendingRotation.reset();
}

}  // namespace engine
