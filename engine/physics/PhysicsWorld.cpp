/*
 * Keeps a Bullet collision world in step with the scene's colliders, answers ray, sweep, overlap
 * and penetration queries against it, and reports when something enters a trigger volume.
 * Registering a collider creates a Body, and Sync then rebuilds or moves the Bullet side of that
 * Body whenever the transform or the collider's dimensions differ from what was last seen. The
 * ray, sphere and capsule queries sync every body first, let a Bullet callback gather candidates,
 * and have Pick sort and trim them. FixedStep applies pending rigidbody moves, syncs, and compares
 * the trigger pairs found now with those of the previous step. The candidate buffers are shared by
 * all queries of one world, so two queries must not run on it at the same time.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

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
namespace {
constexpr float kBoxMargin = 0.01f;
// Lower bound for half extents and radii, so a collider with a zero size or a zero scale still
// yields a valid shape.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
// Bullet's constructor takes w last while glm's takes it first, so the components are passed by
// name and not by position.
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform Pose(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a built shape was built from; a change rebuilds it.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0;
    float height = 0;
    int direction = 0;
    glm::vec3 scale{0.0f};
    // Stands in for comparing all the vertices and indices; it stays 0 for the other kinds.
    std::uint64_t meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

// Copies just the fields that the collider's kind uses and leaves the rest at their defaults, so
// comparing two keys reacts only to values that affect the shape. A new dimension on a collider
// has to be copied here too, or changing it will not trigger a rebuild.
ShapeKey KeyOf(const Collider& c, const glm::vec3& scale) {
    ShapeKey k;
    k.kind = c.kind();
    k.scale = scale;
    switch (k.kind) {
        case ShapeKind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case ShapeKind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case ShapeKind::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            // Build uses this value to index the scale vector, so it has to stay within 0 to 2: -1
            // becomes 0 (X) and 7 becomes 2 (Z).
            k.direction = std::clamp(s.direction, 0, 2);
            break;
        }
        case ShapeKind::Mesh: k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion(); break;
    }
    return k;
}
}  // namespace

// One collider's Bullet side: its shape (built for the object's current
// scale) and its collision object.
struct Body {
    Collider* collider = nullptr;
    std::size_t index = 0;     // in Impl::bodies
    std::uint64_t serial = 0;  // registration order: orders trigger entries the same way in every run
    ShapeKey key;
    // True once Build has been tried for `key`, even if it produced no shape.
    bool built = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    // Bullet's mesh interface keeps pointers into these two vectors and does not copy them, so
    // they must stay unchanged for as long as the shape is in use.
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;
    btTransform offset = btTransform::getIdentity();  // the collider's centre, scaled
    std::unique_ptr<btCollisionObject> object;
    // False for an empty mesh, which has a Body but nothing in the collision world. Check it
    // before handing `object` to Bullet.
    bool inWorld = false;
    // Whether `position` and `rotation` hold the pose last given to Bullet. Sync skips the
    // bounding box update while they still match.
    bool poseValid = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Builds the shape for `key`; false when there is nothing to collide with (an empty mesh).
    bool Build(const ShapeKey& k) {
        // The shape goes first because it refers to the mesh interface, which in turn refers to
        // the vectors.
        shape.reset();
        meshInterface.reset();
        meshIndices.clear();
        meshVertices.clear();
        // Sizes use the absolute scale so that a mirrored object keeps positive extents. The
        // centre below uses the signed scale, because mirroring really does move it to the other
        // side.
        glm::vec3 s = glm::abs(k.scale);
        offset = btTransform(btQuaternion::getIdentity(), ToBt(k.center * k.scale));
        switch (k.kind) {
            case ShapeKind::Box: {
                glm::vec3 half = glm::max(glm::abs(k.size) * s * 0.5f, glm::vec3(kMinExtent));
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                float smallest = std::min({half.x, half.y, half.z});
                // The margin must stay smaller than the box itself. With a size of (2, 0.01, 2) at
                // scale 1 the smallest half extent is 0.005, so the margin becomes 0.0025 instead
                // of 0.01.
                box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
                shape = std::move(box);
                break;
            }
            case ShapeKind::Sphere: {
                // A sphere cannot become an ellipsoid, so the largest axis scale wins: radius 0.5
                // under scale (1, 3, 2) gives 1.5.
                float r = std::max(kMinExtent, std::abs(k.radius) * std::max({s.x, s.y, s.z}));
                shape = std::make_unique<btSphereShape>(r);
                break;
            }
            case ShapeKind::Capsule: {
                int axis = k.direction;
                // The radius follows the larger scale of the two axes across the capsule, and the
                // height follows the scale along it.
                float r = std::max(kMinExtent, std::abs(k.radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
                // The collider's height includes both caps, while Bullet wants just the cylinder
                // between them. Height 2 and radius 0.5 give 2 - 1 = 1; height 0.5 with the same
                // radius would give -0.5, which is clamped to 0 and leaves a sphere.
                float cylinder = std::max(0.0f, std::abs(k.height) * s[axis] - 2.0f * r);
                if (axis == 0)
                    shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
                else if (axis == 2)
                    shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
                else
                    shape = std::make_unique<btCapsuleShape>(r, cylinder);
                break;
            }
            case ShapeKind::Mesh: {
                auto& mesh = static_cast<const MeshCollider&>(*collider);
                // Returning here leaves `shape` null, which callers must check before using the
                // body.
                if (mesh.indices().empty()) return false;
                // The object's scale is baked into the vertices: a scaled BVH
                // would be rebuilt on every scale change anyway, and baked
                // vertices keep ray and sweep answers exact.
                meshVertices.reserve(mesh.vertices().size() * 3);
                for (const glm::vec3& v : mesh.vertices()) {
                    glm::vec3 w = v * k.scale;
                    meshVertices.insert(meshVertices.end(), {w.x, w.y, w.z});
                }
                // Copied so that the index buffer belongs to this Body and lives exactly as long
                // as the vertex buffer beside it.
                meshIndices.assign(mesh.indices().begin(), mesh.indices().end());
                meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(meshIndices.size() / 3), meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                    static_cast<int>(mesh.vertices().size()), meshVertices.data(),
                    static_cast<int>(3 * sizeof(btScalar)));
                auto bvh = std::make_unique<btBvhTriangleMeshShape>(meshInterface.get(), true, true);
                bvh->setMargin(0.0f);
                shape = std::move(bvh);
                break;
            }
        }
        return true;
    }

    // The offset is applied before the object's pose, so the collider's centre turns with the
    // object. An offset of (0, 2, 0) on an object at (5, 0, 0) turned 90 degrees about Z lands at
    // (3, 0, 0).
    btTransform WorldTransform(const glm::vec3& p, const glm::quat& q) const { return Pose(p, q) * offset; }

    // Whether a world point lies strictly inside this convex shape (never for meshes).
    bool ContainsPoint(const btVector3& world) const {
        if (!shape || !object) return false;
        // Works in the shape's own space, using the pose that Bullet holds, so the body has to be
        // synced before this is asked.
        btVector3 local = object->getWorldTransform().invXform(world);
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                btVector3 h = static_cast<btBoxShape*>(shape.get())->getHalfExtentsWithMargin();
                // Strict comparisons here and below: a point exactly on the surface counts as
                // outside, so a ray starting there can still hit the collider.
                return std::abs(local.x()) < h.x() && std::abs(local.y()) < h.y() && std::abs(local.z()) < h.z();
            }
            case SPHERE_SHAPE_PROXYTYPE:
                return local.length2() < btScalar(std::pow(static_cast<btSphereShape*>(shape.get())->getRadius(), 2));
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* c = static_cast<btCapsuleShape*>(shape.get());
                int up = c->getUpAxis();
                btScalar half = c->getHalfHeight();
                btVector3 onAxis(0, 0, 0);
                // The closest point on the segment between the cap centres. With half 0.5 and
                // radius 0.5, a point 0.9 up the axis is clamped to 0.5; the remaining 0.4 is less
                // than the radius, so it is inside.
                onAxis[up] = std::clamp(local[up], -half, half);
                return (local - onAxis).length2() < c->getRadius() * c->getRadius();
            }
            default: return false;
        }
    }
};

}  // namespace physics_detail

using physics_detail::Body;
using physics_detail::Pose;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// One candidate answer of a query before the nearest are picked.
struct Candidate {
    Collider* collider;
    float distance;
    glm::vec3 point;
    glm::vec3 normal;
};

// Register stores the collider in the user pointer. The temporary probe objects used by queries
// have none, so they give null here.
Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

// Decides which colliders a query may report. Bullet's own collision groups are left open when
// objects are added, so layers and trigger handling are applied here.
struct Filter {
    LayerMask mask;
    QueryTriggerInteraction triggers;
    bool Accept(const btCollisionObject* object) const {
        Collider* c = ColliderOf(object);
        // An object marked for destruction can still be registered, but queries already treat it
        // as gone.
        if (!c || c->gameObject().destroying()) return false;
        if (!mask.Contains(c->gameObject().layer())) return false;
        if (c->isTrigger && triggers == QueryTriggerInteraction::Ignore) return false;
        return true;
    }
};

Body* BodyOf(const btCollisionObject* object) {
    Collider* c = ColliderOf(object);
    return c ? c->physicsBody() : nullptr;
}

// A collider inside a trigger volume. Ordered by registration serials, never
// by address, so that entries arrive in the same order in every run.
struct TriggerPair {
    std::uint64_t triggerSerial, otherSerial;
    Collider* trigger;
    Collider* other;
    // Compares the trigger first and then the other collider, so (1, 5) comes before (2, 3).
    // Sorting and the set difference in FixedStep both depend on this order, and equality uses the
    // same two serials.
    bool operator<(const TriggerPair& o) const {
        return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
    bool operator==(const TriggerPair& o) const {
        return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial;
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    // Declaration order matters: the world holds pointers to the three members before it, so it
    // must be built after them and destroyed before them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    // Kept in registration order, which is the order in which FixedStep applies their moves.
    std::vector<Rigidbody*> rigidbodies;
    std::vector<Body*> triggers;  // bodies of trigger colliders, rebuilt when needed
    // Trigger/other pairs overlapping after the last physics step, sorted.
    std::vector<TriggerPair> inside;
    // Scratch lists for FixedStep: the pairs found in the current step, and those among them that
    // are new.
    std::vector<TriggerPair> nowInside;
    std::vector<TriggerPair> entries;
    // Increases with each registration and is not reused, so a collider that is registered again
    // counts as a new one.
    std::uint64_t nextSerial = 1;
    // Reused by the queries so that they allocate nothing once warm.
    mutable std::vector<Candidate> candidates;
    mutable std::vector<Collider*> excluded;

    Impl() {
        candidates.reserve(256);
        excluded.reserve(32);
        inside.reserve(64);
        nowInside.reserve(64);
        entries.reserve(16);
    }
    // `bodies` is declared after `world` and so is destroyed before it. Taking the objects out
    // here keeps the world's destructor from touching collision objects that are already freed.
    ~Impl() {
        for (auto& b : bodies)
            if (b->inWorld) world.removeCollisionObject(b->object.get());
    }

    // Brings one body in line with its collider. A changed key rebuilds the shape and puts the
    // object back into the world; a changed pose just moves it; when neither has changed, nothing
    // is passed to Bullet.
    void Sync(Body& b) {
        const Transform& t = b.collider->transform();
        glm::vec3 scale = t.lossyScale();
        physics_detail::ShapeKey key = physics_detail::KeyOf(*b.collider, scale);
        if (!b.built || !(key == b.key)) {
            // Has to happen before Build, which frees the shape that the object in the world still
            // points to.
            if (b.inWorld) world.removeCollisionObject(b.object.get());
            b.inWorld = false;
            b.key = key;
            // Set before Build so that an empty mesh is not tried again on every sync; a later
            // change of key, such as a new mesh version, tries again.
            b.built = true;
            if (!b.Build(key)) return;
            b.object->setCollisionShape(b.shape.get());
            // The pose is set before the object is added because Bullet computes its first
            // bounding box while adding it.
            b.object->setWorldTransform(b.WorldTransform(t.position(), t.rotation()));
            world.addCollisionObject(b.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
            b.inWorld = true;
            // The cached pose belongs to the old shape's bounding box, so the code below has to
            // record the pose and refresh the box.
            b.poseValid = false;
        }
        if (!b.inWorld) return;
        glm::vec3 p = t.position();
        glm::quat q = t.rotation();
        if (b.poseValid && p == b.position && q == b.rotation) return;
        b.position = p;
        b.rotation = q;
        b.poseValid = true;
        b.object->setWorldTransform(b.WorldTransform(p, q));
        world.updateSingleAabb(b.object.get());
    }

    void SyncAll() {
        for (auto& b : bodies) Sync(*b);
    }

    // Sorts the candidates nearest first and writes at most out.size(), one per collider.
    template <class Out, class Write>
    int Pick(std::span<Out> out, Write write) const {
        // A collider can appear several times, for instance once per mesh triangle, and sorting
        // first means its nearest candidate is the one kept. Candidates A 2.5, B 3.0 and A 2.0
        // become A 2.0 and B 3.0. The sort is stable, so ties keep the order in which they were
        // found.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        int n = 0;
        for (const Candidate& c : candidates) {
            if (static_cast<std::size_t>(n) >= out.size()) break;
            bool seen = false;
            // Searches just the results already written, so the cost is bounded by the size of the
            // caller's buffer.
            for (int i = 0; i < n && !seen; ++i) seen = write.Is(out[i], c.collider);
            if (seen) continue;
            write.Put(out[n++], c);
        }
        candidates.clear();
        return n;
    }
};

// WriteHit and WriteCollider tell Pick how to recognise a collider in an output slot and how to
// fill that slot, so one selection routine serves both result types.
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

namespace {

// Normalises a Bullet normal. One too short to have a usable direction is replaced by the
// fallback, which avoids dividing by a value near zero.
glm::vec3 SafeNormal(const btVector3& n, const glm::vec3& fallback) {
    btScalar len = n.length();
    return len > btScalar(1e-6) ? ToGlm(n / len) : fallback;
}

// Collects every accepted hit along the ray and leaves the choice of the nearest to Pick.
struct RayCallback : btCollisionWorld::RayResultCallback {
    Filter filter;
    btVector3 from, to;
    glm::vec3 direction;
    float length;
    std::vector<Candidate>& out;

    RayCallback(Filter f, const btVector3& a, const btVector3& b, const glm::vec3& dir, float len,
                std::vector<Candidate>& o)
        : filter(f), from(a), to(b), direction(dir), length(len), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accept(object)) return false;
        // A ray that starts inside a solid does not hit it from within.
        Body* body = BodyOf(object);
        return !(body && body->ContainsPoint(from));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet reports some normals in the object's local space; those are rotated into world
        // space before use.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        glm::vec3 normal = SafeNormal(n, -direction);
        if (glm::dot(normal, direction) > 0) normal = -normal;  // out of the surface, towards the origin
        btVector3 point = from.lerp(to, r.m_hitFraction);
        out.push_back({ColliderOf(r.m_collisionObject), r.m_hitFraction * length, ToGlm(point), normal});
        return m_closestHitFraction;  // keep looking: every hit counts
    }
};

// Collects the hits of a moving sphere. Colliders listed in `excluded` already overlap the start
// position and have been reported at distance 0, so the sweep skips them.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    Filter filter;
    glm::vec3 origin, direction;
    float radius, length;
    const std::vector<Collider*>& excluded;
    std::vector<Candidate>& out;

    SweepCallback(Filter f, const glm::vec3& o, const glm::vec3& d, float r, float len,
                  const std::vector<Collider*>& ex, std::vector<Candidate>& outv)
        : filter(f), origin(o), direction(d), radius(r), length(len), excluded(ex), out(outv) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accept(object)) return false;
        return std::find(excluded.begin(), excluded.end(), ColliderOf(object)) == excluded.end();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        glm::vec3 normal = SafeNormal(n, -direction);
        // Turned against the motion. The contact point below depends on this, because it is found
        // by stepping from the sphere's centre against the normal.
        if (glm::dot(normal, direction) > 0) normal = -normal;
        // Placed by the fraction: Bullet's own hit point is not reliable for sweeps.
        float distance = r.m_hitFraction * length;
        // Where the sphere's centre is at the moment of contact. With radius 0.5, length 10 and
        // fraction 0.3 along +X from the origin, the centre is at x = 3, the normal is -X and the
        // contact point is at x = 3.5.
        glm::vec3 centre = origin + direction * distance;
        out.push_back({ColliderOf(r.m_hitCollisionObject), distance, centre - normal * radius, normal});
        return m_closestHitFraction;
    }
};

// Contacts between a query object and the world's colliders. Bullet may hand
// the query object over as either side of a contact, so the normal is turned
// to point out of the other collider, towards the query object.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    Filter filter;
    const btCollisionObject* query;
    glm::vec3 fallbackNormal;
    std::vector<Candidate>& out;

    OverlapCallback(Filter f, const btCollisionObject* q, const glm::vec3& fallback, std::vector<Candidate>& o)
        : filter(f), query(q), fallbackNormal(fallback), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;  // near, not touching
        bool queryIsA = w0->getCollisionObject() == query;
        const btCollisionObject* other = queryIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        btVector3 n = queryIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // The point on the other collider's surface, not the one on the query shape.
        btVector3 p = queryIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        out.push_back({ColliderOf(other), cp.getDistance(), ToGlm(p), SafeNormal(n, fallbackNormal)});
        return 0;
    }
};

// The deepest contact of one pair, as the direction that moves `first` out.
struct PairCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first;
    // Starts at 0, so shapes that merely touch do not count as penetrating. Contacts at -0.02 and
    // -0.05 leave -0.05 here.
    btScalar deepest = 0;
    btVector3 direction{0, 0, 0};

    explicit PairCallback(const btCollisionObject* a) : first(a) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        btScalar d = cp.getDistance();
        if (d >= deepest) return 0;
        // m_normalWorldOnB points from B towards A.
        deepest = d;
        direction = w0->getCollisionObject() == first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

// Collects the colliders touching one trigger volume. Other triggers are not filtered out, so two
// overlapping triggers can produce one pair in each direction.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
    Collider* trigger;
    Rigidbody* triggerBody;
    const btCollisionObject* triggerObject;
    std::uint64_t triggerSerial;
    std::vector<TriggerPair>& out;

    TriggerCallback(Collider* t, std::uint64_t serial, const btCollisionObject* o, std::vector<TriggerPair>& v)
        : trigger(t), triggerBody(t->attachedRigidbody()), triggerObject(o), triggerSerial(serial), out(v) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* other = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!other || other == trigger || other->gameObject().destroying()) return false;
        Rigidbody* otherBody = other->attachedRigidbody();
        // Static scenery never "enters"; parts of one body do not enter each other.
        if (!triggerBody && !otherBody) return false;
        // A missing rigidbody on one side also counts as different, so a body can enter a static
        // trigger and a moving trigger can reach static colliders.
        return triggerBody != otherBody;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other =
            w0->getCollisionObject() == triggerObject ? w1->getCollisionObject() : w0->getCollisionObject();
        Body* body = BodyOf(other);
        if (!body) return 0;
        TriggerPair pair{triggerSerial, body->serial, trigger, body->collider};
        // One pair may have several contact points. The set difference in FixedStep counts
        // duplicates, so a pair listed twice now and once before would look like a new entry.
        if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
        return 0;
    }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gives the pose and half length of a Y-aligned capsule whose cap centres are `a` and `b`. If the
// points coincide, the rotation stays identity and the half length is 0, which makes the capsule a
// sphere.
void CapsuleFromSegment(const glm::vec3& a, const glm::vec3& b, btTransform& pose, float& halfLength) {
    glm::vec3 axis = b - a;
    float len = glm::length(axis);
    halfLength = 0.5f * len;
    glm::quat q(1, 0, 0, 0);
    if (len > 1e-6f) {
        // The shortest rotation taking +Y (Bullet's capsule axis) onto the segment.
        glm::vec3 to = axis / len;
        float d = to.y;
        // When the segment points straight down, 1 + d and the cross product both approach zero
        // and leave nothing reliable to normalise.
        if (d < -0.999999f)
            q = glm::quat(0, 1, 0, 0);  // half a turn about X
        else
            q = glm::normalize(glm::quat(1 + d, glm::cross(glm::vec3(0, 1, 0), to)));
    }
    pose = Pose(0.5f * (a + b), q);
}

}  // namespace

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : m_Impl(std::make_unique<Impl>()), m_Scene(&scene) {}

// Colliders and rigidbodies may outlive the world, so their links back to it are cleared. With
// m_Body null or m_Registered false, they count as unregistered.
PhysicsWorld::~PhysicsWorld() {
    for (auto& b : m_Impl->bodies) {
        b->collider->m_Body = nullptr;
        b->collider->m_World = nullptr;
    }
    for (Rigidbody* r : m_Impl->rigidbodies) {
        r->m_Registered = false;
        r->m_World = nullptr;
    }
}

// Counts registered colliders, including those with an empty mesh that are not in the collision
// world.
std::size_t PhysicsWorld::colliderCount() const { return m_Impl->bodies.size(); }

// Registering twice has no effect. The Body is heap-allocated, so the raw pointer kept in the
// collider stays valid when the vector grows or is reordered.
void PhysicsWorld::Register(Collider& collider) {
    if (collider.m_Body) return;
    auto body = std::make_unique<Body>();
    body->collider = &collider;
    body->index = m_Impl->bodies.size();
    body->serial = m_Impl->nextSerial++;
    body->object = std::make_unique<btCollisionObject>();
    body->object->setUserPointer(&collider);
    collider.m_Body = body.get();
    collider.m_World = this;
    m_Impl->bodies.push_back(std::move(body));
    // Synced at once, so the collider has its shape and its place in the world before the next
    // query or step.
    m_Impl->Sync(*m_Impl->bodies.back());
}

// Removes the collider from the Bullet world, from the remembered trigger pairs and from the list,
// in that order, because the last step frees the Body and its collision object.
void PhysicsWorld::Unregister(Collider& collider) {
    Body* body = collider.m_Body;
    if (!body) return;
    auto& bodies = m_Impl->bodies;
    if (body->inWorld) m_Impl->world.removeCollisionObject(body->object.get());
    // These pairs hold raw collider pointers, so none may remain after the collider leaves. If it
    // comes back while still overlapping, it counts as entering again.
    std::erase_if(m_Impl->inside, [&](const TriggerPair& p) { return p.trigger == &collider || p.other == &collider; });
    std::size_t i = body->index;
    collider.m_Body = nullptr;
    // The last body fills the gap, so removal does not shift the others: removing B from A, B, C,
    // D leaves A, D, C, with D's index set to 1. The list is therefore not in registration order,
    // which is why trigger pairs are sorted by serial.
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
}

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.m_Registered) return;
    body.m_Registered = true;
    body.m_World = this;
    m_Impl->rigidbodies.push_back(&body);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    if (!body.m_Registered) return;
    body.m_Registered = false;
    // Erases in place instead of swapping with the last element, because the order of this list
    // decides the order of moves.
    std::erase(m_Impl->rigidbodies, &body);
}

void PhysicsWorld::SyncTransforms() const { m_Impl->SyncAll(); }

int PhysicsWorld::RaycastAll(const Ray& ray, std::span<RaycastHit> hits, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers) const {
    float dirLen = glm::length(ray.direction);
    // Non-finite input would poison Bullet's bounding boxes: it finds nothing instead.
    if (hits.empty() || !(dirLen > 1e-12f) || !std::isfinite(dirLen) || !(maxDistance > 0) || !Finite(ray.origin))
        return 0;
    SyncTransforms();
    // The direction need not have unit length; distances are in world units. With direction (0, 0,
    // 2) and maxDistance 10 the ray ends 10 units away, and a hit at fraction 0.25 is at distance
    // 2.5.
    glm::vec3 dir = ray.direction / dirLen;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * len);
    RayCallback cb({mask, triggers}, from, to, dir, len, m_Impl->candidates);
    m_Impl->candidates.clear();
    m_Impl->world.rayTest(from, to, cb);
    return m_Impl->Pick(hits, WriteHit{});
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) const {
    // A separate local, so the caller's `hit` is left untouched when nothing is found.
    RaycastHit nearest;
    if (RaycastAll(ray, std::span<RaycastHit>(&nearest, 1), maxDistance, mask, triggers) == 0) return false;
    hit = nearest;
    return true;
}

// Works in two stages: colliders that the sphere already touches at the origin are reported at
// distance 0, then the sweep adds those met on the way. Without a usable direction or a positive
// distance, just the first stage runs.
int PhysicsWorld::SphereCastAll(const Ray& ray, float radius, std::span<RaycastHit> hits, float maxDistance,
                                LayerMask mask, QueryTriggerInteraction triggers) const {
    if (hits.empty() || !(radius > 0) || !std::isfinite(radius) || !Finite(ray.origin)) return 0;
    SyncTransforms();
    float dirLen = glm::length(ray.direction);
    bool moves = dirLen > 1e-12f && std::isfinite(dirLen) && maxDistance > 0;
    glm::vec3 dir = moves ? ray.direction / dirLen : glm::vec3(0.0f);
    float len = moves ? std::min(maxDistance, kMaxQueryDistance) : 0.0f;
    auto& candidates = m_Impl->candidates;
    candidates.clear();

    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(ray.origin)));
    Filter filter{mask, triggers};

    // Bullet's sweep misses shapes it starts in: those come from a contact test, at distance 0.
    {
        OverlapCallback cb(filter, &probe, -dir, candidates);
        m_Impl->world.contactTest(&probe, cb);
    }
    // Of several contacts with one collider the deepest is kept: deepest first, then all at distance 0.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
    auto& excluded = m_Impl->excluded;
    excluded.clear();
    // Depth has done its work in the sort above, so every starting overlap is set to distance 0.
    // Pick sorts stably, which keeps the deepest contact of each collider first and puts these
    // overlaps ahead of any sweep hit that is also at 0.
    for (Candidate& c : candidates) {
        c.distance = 0;
        if (std::find(excluded.begin(), excluded.end(), c.collider) == excluded.end()) excluded.push_back(c.collider);
    }
    if (moves) {
        SweepCallback cb(filter, ray.origin, dir, radius, len, excluded, candidates);
        btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
        btTransform to(btQuaternion::getIdentity(), ToBt(ray.origin + dir * len));
        m_Impl->world.convexSweepTest(&sphere, from, to, cb);
    }
    return m_Impl->Pick(hits, WriteHit{});
}

int PhysicsWorld::OverlapCapsule(const glm::vec3& a, const glm::vec3& b, float radius, std::span<Collider*> colliders,
                                 LayerMask mask, QueryTriggerInteraction triggers) const {
    if (colliders.empty() || !(radius > 0) || !std::isfinite(radius) || !Finite(a) || !Finite(b)) return 0;
    SyncTransforms();
    btTransform pose;
    float half = 0;
    CapsuleFromSegment(a, b, pose, half);
    // `a` and `b` are the cap centres, not the tips. From (0, 0.5, 0) to (0, 1.5, 0) with radius
    // 0.5, the capsule spans y = 0 to y = 2.
    btCapsuleShape capsule(radius, 2.0f * half);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(pose);
    auto& candidates = m_Impl->candidates;
    candidates.clear();
    OverlapCallback cb({mask, triggers}, &probe, glm::vec3(0, 1, 0), candidates);
    m_Impl->world.contactTest(&probe, cb);
    return m_Impl->Pick(colliders, WriteCollider{});  // deepest first
}

// Tests the two colliders at the given poses rather than at their current ones; shape and scale
// still come from the colliders and their transforms. On overlap, moving `first` by direction *
// distance resolves the deepest contact found. In the other cases the default result is returned.
Penetration PhysicsWorld::ComputePenetration(const Collider& first, const glm::vec3& firstPosition,
                                             const glm::quat& firstRotation, const Collider& second,
                                             const glm::vec3& secondPosition, const glm::quat& secondRotation) const {
    Penetration result;
    if (&first == &second) return result;
    // Registered colliders lend their built shapes; others get one built for this call.
    Body* bodies[2] = {first.m_Body, second.m_Body};
    // Owns the shapes built for this call, so it has to outlive the contact test below.
    std::unique_ptr<Body> temp[2];
    const Collider* colliders[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (bodies[i]) {
            m_Impl->Sync(*bodies[i]);
        } else {
            temp[i] = std::make_unique<Body>();
            // The cast is needed only because Body stores a non-const pointer; Build does nothing
            // but read from the collider.
            temp[i]->collider = const_cast<Collider*>(colliders[i]);
            auto key = physics_detail::KeyOf(*colliders[i], colliders[i]->transform().lossyScale());
            if (!temp[i]->Build(key)) return result;
            bodies[i] = temp[i].get();
        }
        // A registered collider with an empty mesh has a Body but no shape.
        if (!bodies[i]->shape) return result;
    }
    // Bullet produces no contacts between two triangle meshes, so such a pair is reported as not
    // overlapping.
    if (bodies[0]->shape->isConcave() && bodies[1]->shape->isConcave()) return result;
    // Separate objects that borrow the shapes, so trying out a pose does not move the registered
    // objects in the world.
    btCollisionObject a, b;
    a.setCollisionShape(bodies[0]->shape.get());
    b.setCollisionShape(bodies[1]->shape.get());
    a.setWorldTransform(bodies[0]->WorldTransform(firstPosition, firstRotation));
    b.setWorldTransform(bodies[1]->WorldTransform(secondPosition, secondRotation));
    PairCallback cb(&a);
    m_Impl->world.contactPairTest(&a, &b, cb);
    if (cb.deepest < 0) {
        btScalar len = cb.direction.length();
        if (len > btScalar(1e-6)) {
            result.overlapping = true;
            result.direction = ToGlm(cb.direction / len);
            result.distance = -cb.deepest;
        }
    }
    return result;
}

// Runs one physics step. Moves come before the sync and the sync before the trigger tests, so that
// entries reflect where everything ended up. Only entering is reported; a pair that separates
// simply drops out of `inside` and can enter again later.
void PhysicsWorld::FixedStep(float) {
    Impl& impl = *m_Impl;
    // 1. Kinematic moves, in the order the bodies came.
    for (std::size_t i = 0; i < impl.rigidbodies.size(); ++i) impl.rigidbodies[i]->ApplyPendingMoves();
    // 2. Every shape where its object now is.
    impl.SyncAll();
    // 3. Which colliders are inside which trigger volumes now.
    impl.nowInside.clear();
    for (auto& b : impl.bodies) {
        if (!b->collider->isTrigger || !b->inWorld || b->collider->gameObject().destroying()) continue;
        TriggerCallback cb(b->collider, b->serial, b->object.get(), impl.nowInside);
        impl.world.contactTest(b->object.get(), cb);
    }
    // set_difference needs both ranges sorted by the same order; `inside` was sorted when it was
    // `nowInside` in the previous step.
    std::sort(impl.nowInside.begin(), impl.nowInside.end());
    impl.entries.clear();
    // With (1, 5) inside before and (1, 5), (1, 7) inside now, only (1, 7) is an entry.
    std::set_difference(impl.nowInside.begin(), impl.nowInside.end(), impl.inside.begin(), impl.inside.end(),
                        std::back_inserter(impl.entries));
    // Done before any listener runs, so a collider that a listener unregisters is removed from the
    // up-to-date list. The old list becomes scratch space and is cleared at the start of the next
    // search.
    impl.inside.swap(impl.nowInside);
    if (impl.entries.empty()) return;

    // 4. The entries, after every move. A listener may switch colliders off
    // (they leave the world and the lists) or destroy objects (they stay in
    // memory until the end of the frame): check before each call.
    std::vector<TriggerPair> entries;
    // The loop works on a local list because a step started from inside a listener would clear
    // impl.entries.
    entries.swap(impl.entries);
    for (const TriggerPair& entry : entries) {
        Collider* trigger = entry.trigger;
        Collider* other = entry.other;
        if (!trigger->registered() || !other->registered()) continue;
        if (trigger->gameObject().destroying() || other->gameObject().destroying()) continue;
        // Only listeners on the trigger's own object are told. If the other collider is a trigger
        // as well, its object is served by the pair in the opposite direction.
        for (ITriggerListener* listener : trigger->gameObject().GetComponents<ITriggerListener>()) {
            // A listener need not be a Component; one that is not has no enabled state to check
            // and is called regardless.
            auto* component = dynamic_cast<Component*>(listener);
            if (component && !component->isActiveAndEnabled()) continue;
            // Caught for each listener separately, so one that throws does not keep the remaining
            // listeners or entries from being handled.
            try {
                listener->OnTriggerEnter(*other);
            } catch (const std::exception& e) {
                Log::Error(std::string("exception in OnTriggerEnter: ") + e.what());
            } catch (...) {
                Log::Error("unknown exception in OnTriggerEnter");
            }
        }
    }
    entries.clear();
    if (impl.entries.empty()) impl.entries.swap(entries);  // keep the reserved storage
}

}  // namespace engine
