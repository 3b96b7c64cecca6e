#pragma once
// Collider components, the kinematic rigid body and the trigger-entry
// interface. A collider joins its scene's collision world while it is active
// and enabled; its shape follows its object's world pose and scale.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct Body;
}

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// Every collider. Set the shape's fields before the scene starts or call
// nothing at all later: the world notices changed fields (and a changed object
// scale) at the next query or physics step and rebuilds the shape.
class Collider : public Component {
public:
    ~Collider() override;

    // A trigger volume reports entries (ITriggerListener) and is seen by
    // queries only when they ask for trigger volumes.
    bool isTrigger = false;

    virtual ShapeKind kind() const = 0;
    // The rigid body on this object or the nearest parent that has one.
    Rigidbody* attachedRigidbody() const;
    // Whether the collider is in its world now (active, enabled, not destroyed).
    bool registered() const { return m_Body != nullptr; }
    // The world's own record of this collider (opaque outside engine/physics).
    physics_detail::Body* physicsBody() const { return m_Body; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_World = nullptr;
    physics_detail::Body* m_Body = nullptr;
};

// A box of `size` (world units before the object's scale) centred on `center`
// (object-local).
class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    ShapeKind kind() const override { return ShapeKind::Box; }
};

// The radius is scaled by the largest of the object's three scale factors.
class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    ShapeKind kind() const override { return ShapeKind::Sphere; }
};

// `height` is the whole length from cap to cap along `direction` (0 = X,
// 1 = Y, 2 = Z of the object); a height below 2 x radius gives a sphere. The
// height is scaled by the object's scale along the axis, the radius by the
// larger of the two other factors.
class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ShapeKind kind() const override { return ShapeKind::Capsule; }
    // The end points of the axis segment (the centres of the two caps) in world space.
    void WorldSegment(glm::vec3& a, glm::vec3& b) const;
    float worldRadius() const;
};

// A static triangle mesh (the road, the walls), object-local vertices. Rays
// hit its triangles from either side, with the normal facing the ray's
// origin. Meshes collide with boxes, spheres and capsules, not with other
// meshes; a mesh trigger volume reports nothing.
class MeshCollider : public Collider {
public:
    ShapeKind kind() const override { return ShapeKind::Mesh; }
    // Three indices per triangle; indices outside the vertex list and
    // degenerate triangles are dropped.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
    const std::vector<glm::vec3>& vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_Indices; }
    std::uint64_t meshVersion() const { return m_Version; }

private:
    std::vector<glm::vec3> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::uint64_t m_Version = 0;
};

// A kinematic rigid body: nothing moves it but explicit moves. Its pose is
// its object's pose, always; MovePosition and MoveRotation take effect at the
// next physics step (the end of the fixed step in which they were asked for).
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    glm::vec3 position() const;
    glm::quat rotation() const;
    // The last request of each kind in a step wins.
    void MovePosition(const glm::vec3& worldPosition) { m_PendingPosition = worldPosition; }
    void MoveRotation(const glm::quat& worldRotation) { m_PendingRotation = worldRotation; }
    bool hasPendingMove() const { return m_PendingPosition || m_PendingRotation; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void ApplyPendingMoves();
    PhysicsWorld* m_World = nullptr;
    bool m_Registered = false;
    std::optional<glm::vec3> m_PendingPosition;
    std::optional<glm::quat> m_PendingRotation;
};

// Implemented by components on a trigger volume's object. Called in the
// physics step, after the step's moves, once each time another collider
// begins to overlap the volume (not again while it stays inside). At least
// one of the two must belong to a rigid body: static scenery never enters.
class ITriggerListener {
public:
    virtual ~ITriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) = 0;
};

}  // namespace engine
