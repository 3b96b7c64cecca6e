#pragma once
// The scene's collision world: colliders, kinematic bodies, queries and
// trigger entries, on Bullet (collision detection only; nothing here moves on
// its own). Get it with scene.GetOrCreateSystem<engine::PhysicsWorld>().
//
// Queries write into the caller's buffer and return how many entries they
// wrote, never more than the buffer holds. When more colliders qualify, the
// nearest ones are kept, and the buffer is ordered nearest first. Each
// collider appears at most once per query. Colliders on objects that are being
// destroyed are not seen.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>

#include "engine/core/System.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"

namespace engine {

class Scene;

enum class QueryTriggerInteraction {
    Ignore,   // trigger volumes are invisible to the query
    Collide,  // trigger volumes are reported like any other collider
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // need not be unit length; zero finds nothing
};

struct RaycastHit {
    glm::vec3 point{0.0f};   // on the surface that was hit
    glm::vec3 normal{0.0f};  // unit, out of the surface that was hit
    float distance = 0.0f;   // along the (normalised) direction, world units
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// The answer of ComputePenetration.
struct Penetration {
    bool overlapping = false;
    glm::vec3 direction{0.0f};  // unit; moving the first collider along it separates the pair
    float distance = 0.0f;      // how far it must move, world units (> 0 when overlapping)
};

class PhysicsWorld : public SceneSystem {
public:
    // The skin that queries of the kart code add to contacts (world units).
    static constexpr float kDefaultContactOffset = 0.01f;
    // Queries reach at most this far (world units): "infinite" rays stay finite.
    static constexpr float kMaxQueryDistance = 100000.0f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    float defaultContactOffset() const { return m_DefaultContactOffset; }
    // Values below 0 are taken as 0.
    void SetDefaultContactOffset(float offset) { m_DefaultContactOffset = offset < 0 ? 0 : offset; }

    // Every collider the ray meets within maxDistance. A ray that starts
    // inside a box, sphere or capsule does not report that collider.
    int RaycastAll(const Ray& ray, std::span<RaycastHit> hits, float maxDistance, LayerMask mask,
                   QueryTriggerInteraction triggers) const;
    // The nearest hit only; false (and `hit` untouched) when there is none.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers) const;
    // A sphere of `radius` whose centre moves from ray.origin along the ray
    // for up to maxDistance. A collider that already overlaps the sphere at
    // the start is a hit at distance 0, its point on the collider's surface
    // and its normal out of that collider (or against the sweep when the
    // centre is deep inside); it is not reported again further along.
    int SphereCastAll(const Ray& ray, float radius, std::span<RaycastHit> hits, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) const;
    // Every collider that overlaps the capsule around the segment a-b.
    int OverlapCapsule(const glm::vec3& a, const glm::vec3& b, float radius, std::span<Collider*> colliders,
                       LayerMask mask, QueryTriggerInteraction triggers) const;
    // The minimum separation of two colliders, each placed as if its object
    // stood at the given pose (its own centre and scale kept). Works for any
    // pair except two meshes (never overlapping) and whether or not the
    // colliders are in the world.
    Penetration ComputePenetration(const Collider& first, const glm::vec3& firstPosition, const glm::quat& firstRotation,
                                   const Collider& second, const glm::vec3& secondPosition,
                                   const glm::quat& secondRotation) const;

    // Brings every collider's shape, pose and bounding box in line with its
    // object. Queries and the physics step do this themselves first.
    void SyncTransforms() const;

    // Within a batch the world is brought in line with the objects once, at
    // the first query, instead of before every query: for a caller that asks
    // many questions while nothing moves (a kart's fixed step: its own moves
    // wait for the physics step). A collider moved inside a batch is seen
    // after the batch. Batches nest; the outermost one counts.
    class QueryBatch {
    public:
        explicit QueryBatch(const PhysicsWorld& world);
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        const PhysicsWorld* m_World;
    };

    // The physics step: kinematic moves, then trigger entries.
    void FixedStep(float dt) override;

    // ---- used by Collider and Rigidbody ----
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    std::size_t colliderCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    Scene* m_Scene;
    float m_DefaultContactOffset = kDefaultContactOffset;
};

}  // namespace engine
