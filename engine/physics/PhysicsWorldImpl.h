#pragma once
// Inside the collision world: what PhysicsWorld's three source files share
// (shapes in PhysicsShapes.cpp, queries in PhysicsQueries.cpp, the physics
// step and trigger entries in PhysicsTriggers.cpp). Private to engine/physics:
// nothing outside this folder includes it, since it brings in Bullet.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// ---------------------------------------------------------------------------
// Bullet's details live here and nowhere else.
//
// Margins: Bullet rounds every convex shape by a "collision margin". A sphere's
// and a capsule's margin is their whole radius, so their surface is exact. A
// box keeps its outer size and rounds its edges by the margin; we use a small
// one (kBoxMargin, less for thin boxes) so that faces are exact and corners
// nearly so. Triangle meshes get no margin, so a floor is exactly where its
// triangles are.
//
// Moves: there is no dynamics step to refresh bounding boxes, so every pose
// change goes through updateSingleAabb at once; otherwise the broadphase would
// keep an object where it was and queries would miss it.
// ---------------------------------------------------------------------------
namespace physics_detail {

constexpr float kBoxMargin = 0.01f;
constexpr float kMinExtent = 1e-4f;

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform Pose(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a built shape was built from; a change rebuilds it.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0;
    float height = 0;
    int direction = 0;
    glm::vec3 scale{0.0f};
    std::uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey KeyOf(const Collider& c, const glm::vec3& scale);

// The triangles of a mesh around its last small query (a short ray, a kart's
// capsule), each with its leaf's box in the tree's whole-number coordinates,
// in the tree's order, in the mesh's own space (see PhysicsQueries.cpp).
struct MeshNeighbourhood {
    struct Triangle {
        btVector3 vertices[3];
        unsigned short low[3], high[3];
        int part, index;
    };
    bool valid = false;
    btVector3 low{0, 0, 0}, high{0, 0, 0};  // the box the list covers
    std::vector<Triangle> triangles;
    std::vector<int> leafOfTriangle;  // node of each triangle's leaf in the tree, found once
};

// One collider's Bullet side: its shape (built for the object's current
// scale) and its collision object.
struct Body {
    Collider* collider = nullptr;
    std::size_t index = 0;     // in Impl::bodies
    std::uint64_t serial = 0;  // registration order: orders trigger entries the same way in every run
    ShapeKey key;
    bool built = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;
    btTransform offset = btTransform::getIdentity();  // the collider's centre, scaled
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool poseValid = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Rigidbody* stepRigidbody = nullptr;  // the collider's attached rigid body, as of this physics step's trigger tests
    MeshNeighbourhood neighbourhood;  // meshes only

    // Builds the shape for `key`; false when there is nothing to collide with (an empty mesh).
    bool Build(const ShapeKey& k);

    btTransform WorldTransform(const glm::vec3& p, const glm::quat& q) const { return Pose(p, q) * offset; }

    // Whether a world point lies strictly inside this convex shape (never for meshes).
    bool ContainsPoint(const btVector3& world) const;
};

// One candidate answer of a query before the nearest are picked.
struct Candidate {
    Collider* collider;
    float distance;
    glm::vec3 point;
    glm::vec3 normal;
};

inline Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

struct Filter {
    LayerMask mask;
    QueryTriggerInteraction triggers;
    bool Accept(const btCollisionObject* object) const {
        Collider* c = ColliderOf(object);
        if (!c || c->gameObject().destroying()) return false;
        if (!mask.Contains(c->gameObject().layer())) return false;
        if (c->isTrigger && triggers == QueryTriggerInteraction::Ignore) return false;
        return true;
    }
};

// Nearest first, equal distances in the order found. An insertion sort: the
// lists are short, and std::stable_sort would take a heap buffer per query.
inline void SortByDistance(std::vector<Candidate>& candidates) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        Candidate c = candidates[i];
        std::size_t j = i;
        for (; j > 0 && c.distance < candidates[j - 1].distance; --j) candidates[j] = candidates[j - 1];
        candidates[j] = c;
    }
}

inline Body* BodyOf(const btCollisionObject* object) {
    Collider* c = ColliderOf(object);
    return c ? c->physicsBody() : nullptr;
}

// A collider inside a trigger volume. Ordered by registration serials, never
// by address, so that entries arrive in the same order in every run.
struct TriggerPair {
    std::uint64_t triggerSerial, otherSerial;
    Collider* trigger;
    Collider* other;
    bool operator<(const TriggerPair& o) const {
        return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
    bool operator==(const TriggerPair& o) const {
        return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial;
    }
};

}  // namespace physics_detail

using physics_detail::Body;
using physics_detail::Candidate;
using physics_detail::TriggerPair;

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<Rigidbody*> rigidbodies;
    std::vector<Body*> triggers;  // bodies of trigger colliders, rebuilt when needed
    // Trigger/other pairs overlapping after the last physics step, sorted.
    std::vector<TriggerPair> inside;
    std::vector<TriggerPair> nowInside;
    std::vector<TriggerPair> entries;
    std::uint64_t nextSerial = 1;
    // Reused by the queries so that they allocate nothing once warm.
    mutable std::vector<Candidate> candidates;
    mutable std::vector<Collider*> excluded;
    // Open query batches, and whether the world was synced since the outermost began.
    mutable int batchDepth = 0;
    mutable bool batchSynced = false;

    Impl() {
        candidates.reserve(256);
        excluded.reserve(32);
        inside.reserve(64);
        nowInside.reserve(64);
        entries.reserve(16);
    }
    ~Impl() {
        for (auto& b : bodies)
            if (b->inWorld) world.removeCollisionObject(b->object.get());
    }

    // Brings one collider (or all) in line with its object: shape, pose, broadphase box.
    void Sync(Body& b);
    void SyncAll();

    // Sorts the candidates nearest first and writes at most out.size(), one per collider.
    template <class Out, class Write>
    int Pick(std::span<Out> out, Write write) const {
        physics_detail::SortByDistance(candidates);
        int n = 0;
        for (const Candidate& c : candidates) {
            if (static_cast<std::size_t>(n) >= out.size()) break;
            bool seen = false;
            for (int i = 0; i < n && !seen; ++i) seen = write.Is(out[i], c.collider);
            if (seen) continue;
            write.Put(out[n++], c);
        }
        candidates.clear();
        return n;
    }
};

struct WriteHit {
    static bool Is(const RaycastHit& h, Collider* c) { return h.collider == c; }
    static void Put(RaycastHit& h, const Candidate& c) {
        h.point = c.point;
        h.normal = c.normal;
        h.distance = c.distance;
        h.collider = c.collider;
    }
};
struct WriteCollider {
    static bool Is(Collider* h, Collider* c) { return h == c; }
    static void Put(Collider*& h, const Candidate& c) { h = c.collider; }
};

}  // namespace engine
