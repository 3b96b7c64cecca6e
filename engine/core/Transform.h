#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// World values are worked out from the parent chain when first asked and kept
// until this transform or one above it changes: a change marks the whole
// subtree, so a moved parent never leaves a child's world pose stale. Kept
// values are exactly what the chain would give (the same operations), and are
// for the main thread only, as the scene is.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_GameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_GameObject; }

    glm::vec3 localPosition() const { return m_LocalPosition; }
    glm::quat localRotation() const { return m_LocalRotation; }
    glm::vec3 localScale() const { return m_LocalScale; }
    void SetLocalPosition(const glm::vec3& p) {
        m_LocalPosition = p;
        Changed();
    }
    // Stored normalised: rotations must stay unit length however they were built.
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s) {
        m_LocalScale = s;
        Changed();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    // World scale ignoring shear, as a renderer or a collider wants it.
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    void SetPositionAndRotation(const glm::vec3& world, const glm::quat& rotation);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    // Directions are rotated only: neither scaled nor moved.
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    // +Z, +X and +Y of this object in world space.
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    Transform* parent() const { return m_Parent; }
    const std::vector<Transform*>& children() const { return m_Children; }
    // With worldPositionStays the object keeps its world pose under the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& other) const;

private:
    // Forgets the kept world values here and below. A transform whose values
    // are all forgotten has none kept below it either (a child's are worked
    // out from its parent's), so the walk stops there.
    void Changed();

    GameObject* m_GameObject;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
    mutable bool m_MatrixKept = false, m_RotationKept = false, m_ScaleKept = false;
    mutable glm::mat4 m_Matrix{1.0f};
    mutable glm::quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_Scale{1.0f};
};

}  // namespace engine
