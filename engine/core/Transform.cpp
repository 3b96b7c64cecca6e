/*
 * Computes a transform's world matrix, rotation and scale from its local values and its parent
 * chain, keeping each result until something it depends on changes. World setters convert back
 * into the parent's space and store only local values, which stay the single source. Every write
 * to a local value, and every change of parent, must be followed by Changed(), or the subtree
 * would go on returning old world values.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"

namespace engine {

void Transform::SetLocalRotation(const glm::quat& q) {
    // A quaternion of length zero has no direction and dividing by it would give NaN, so it
    // becomes the identity (w = 1).
    float len = glm::length(q);
    m_LocalRotation = len > 0 ? q / len : glm::quat(1, 0, 0, 0);
    Changed();
}

void Transform::Changed() {
    if (!m_MatrixKept && !m_RotationKept && !m_ScaleKept) return;
    m_MatrixKept = m_RotationKept = m_ScaleKept = false;
    for (Transform* child : m_Children) child->Changed();
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (!m_MatrixKept) {
        // Applied right to left: scale, rotate, then translate. With scale 2, no rotation and
        // position x = 5, the local point x = 1 lands at 2 * 1 + 5 = 7.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                          glm::scale(glm::mat4(1.0f), m_LocalScale);
        m_Matrix = m_Parent ? m_Parent->localToWorldMatrix() * local : local;
        m_MatrixKept = true;
    }
    return m_Matrix;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

glm::quat Transform::rotation() const {
    if (!m_RotationKept) {
        // Normalised at each level so that rounding errors do not build up down a deep chain.
        m_Rotation = m_Parent ? glm::normalize(m_Parent->rotation() * m_LocalRotation) : m_LocalRotation;
        m_RotationKept = true;
    }
    return m_Rotation;
}

glm::vec3 Transform::lossyScale() const {
    if (!m_ScaleKept) {
        m_Scale = m_Parent ? m_Parent->lossyScale() * m_LocalScale : m_LocalScale;
        m_ScaleKept = true;
    }
    return m_Scale;
}

void Transform::SetPosition(const glm::vec3& world) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    Changed();
}

void Transform::SetRotation(const glm::quat& world) {
    // World is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(m_Parent ? glm::inverse(m_Parent->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

// A transform counts as a child of itself, which is why SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    NK_ASSERT(!parent || !parent->IsChildOf(*this), "a transform cannot be parented to its own descendant");
    // The world pose has to be read before the links change, while the old parent still defines
    // it.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    if (m_Parent) std::erase(m_Parent->m_Children, this);
    m_Parent = parent;
    if (m_Parent) m_Parent->m_Children.push_back(this);
    Changed();
    m_GameObject->RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 parentScale = m_Parent ? m_Parent->lossyScale() : glm::vec3(1.0f);
        // Per axis, world scale 6 under a parent scale of 2 gives local 3. A parent axis of 0
        // gives 0 instead of a division by zero. This writes the field directly, hence the
        // Changed() after it.
        for (int i = 0; i < 3; ++i) m_LocalScale[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : 0.0f;
        Changed();
    }
}

}  // namespace engine
