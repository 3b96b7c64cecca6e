// Queries: rays, sphere sweeps, capsule overlaps and pair separation, each
// collecting Bullet's answers as candidates and keeping the nearest.
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/SegmentTriangle.h"

namespace engine {

using physics_detail::BodyOf;
using physics_detail::ColliderOf;
using physics_detail::Filter;
using physics_detail::Pose;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

glm::vec3 SafeNormal(const btVector3& n, const glm::vec3& fallback) {
    btScalar len = n.length();
    return len > btScalar(1e-6) ? ToGlm(n / len) : fallback;
}

bool IsIdentity(const btTransform& t) {
    return t.getOrigin() == btVector3(0, 0, 0) && t.getBasis() == btMatrix3x3::getIdentity();
}

// Hands each hit of a ray on a mesh's triangles to the ray's own callback,
// as Bullet's own ray test of a mesh does (normals already in world space).
struct MeshRayHits : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject* object;
    MeshRayHits(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r,
                const btCollisionObject* o)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo shape{part, triangle};
        btCollisionWorld::LocalRayResult hit(object, &shape, normal, fraction);
        return result.addSingleResult(hit, true);
    }
};

// How far a neighbourhood reaches around the query that gathers it: the
// kart's four ground rays, a diamond about two units across, and its capsule
// fall inside it for several physics steps (a 3-lap race gathers 2,247 times
// for 406,000 mesh queries; at 1.5 units the rays took turns to push each
// other out, 95,648 times for its 254,000 rays alone).
constexpr btScalar kNeighbourhoodReach = 3.0f;

// The leaves Bullet's walk would visit for a box are those whose whole-number
// box overlaps the box's own (every node's box holds its leaves'), in the
// order of the tree. A neighbourhood keeps those of a bigger box around an
// earlier query; for a box inside it, the ones whose leaf box overlaps the
// box's are exactly the walk's, in the walk's order, with the vertices
// Bullet handed over when the neighbourhood was gathered. Kart queries come
// from nearly the same spot step after step, and the walk from the root was
// most of their cost.
//
// Hands `callback` the triangles Bullet's processAllTriangles would for the
// box (in the mesh's own space), from the neighbourhood when the box is small.
void TrianglesUnder(Body* body, const btBvhTriangleMeshShape* constMesh, const btVector3& low, const btVector3& high,
                    btTriangleCallback& hits) {
    auto* mesh = const_cast<btBvhTriangleMeshShape*>(constMesh);  // Bullet's accessors are not const; nothing changes
    const btVector3 size = high - low;
    if (!body || !(size[size.maxAxis()] <= kNeighbourhoodReach)) {
        mesh->processAllTriangles(&hits, low, high);
        return;
    }
    btOptimizedBvh& tree = *mesh->getOptimizedBvh();
    physics_detail::MeshNeighbourhood& near = body->neighbourhood;
    auto inside = [&](const btVector3& a, const btVector3& b) {
        return a.x() >= near.low.x() && a.y() >= near.low.y() && a.z() >= near.low.z() && b.x() <= near.high.x() &&
               b.y() <= near.high.y() && b.z() <= near.high.z();
    };
    if (!near.valid || !inside(low, high)) {
        if (near.leafOfTriangle.empty()) {
            // The array may hold unused nodes past the tree's last, which read
            // as leaves of triangle 0: each triangle's first leaf is its own.
            const QuantizedNodeArray& nodes = tree.getQuantizedNodeArray();
            for (int i = 0; i < nodes.size(); ++i) {
                if (!nodes[i].isLeafNode() || nodes[i].getPartId() != 0) continue;
                const int t = nodes[i].getTriangleIndex();
                if (t >= static_cast<int>(near.leafOfTriangle.size())) near.leafOfTriangle.resize(t + 1, -1);
                if (near.leafOfTriangle[t] < 0) near.leafOfTriangle[t] = i;
            }
        }
        struct Gather : btTriangleCallback {
            physics_detail::MeshNeighbourhood& near;
            const QuantizedNodeArray& nodes;
            bool complete = true;
            Gather(physics_detail::MeshNeighbourhood& n, const QuantizedNodeArray& q) : near(n), nodes(q) {}
            void processTriangle(btVector3* t, int part, int index) override {
                const int leaf = part == 0 && index < static_cast<int>(near.leafOfTriangle.size())
                                     ? near.leafOfTriangle[index]
                                     : -1;
                if (leaf < 0) {
                    complete = false;
                    return;
                }
                physics_detail::MeshNeighbourhood::Triangle tri{{t[0], t[1], t[2]}, {}, {}, part, index};
                for (int a = 0; a < 3; ++a) {
                    tri.low[a] = nodes[leaf].m_quantizedAabbMin[a];
                    tri.high[a] = nodes[leaf].m_quantizedAabbMax[a];
                }
                near.triangles.push_back(tri);
            }
        };
        const btVector3 reach(kNeighbourhoodReach, kNeighbourhoodReach, kNeighbourhoodReach);
        near.triangles.clear();
        near.low = low - reach;
        near.high = high + reach;
        Gather gather(near, tree.getQuantizedNodeArray());
        mesh->processAllTriangles(&gather, near.low, near.high);
        near.valid = gather.complete;
        if (!near.valid) {  // a mesh of several parts: Bullet's own walk
            mesh->processAllTriangles(&hits, low, high);
            return;
        }
    }
    unsigned short qLow[3], qHigh[3];
    tree.quantizeWithClamp(qLow, low, 0);
    tree.quantizeWithClamp(qHigh, high, 1);
    for (physics_detail::MeshNeighbourhood::Triangle& t : near.triangles)
        if (testQuantizedAabbAgainstQuantizedAabb(qLow, qHigh, t.low, t.high)) {
            btVector3 vertices[3] = {t.vertices[0], t.vertices[1], t.vertices[2]};
            hits.processTriangle(vertices, t.part, t.index);
        }
}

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
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && IsIdentity(object->getWorldTransform())) {
            TestMesh(object, static_cast<const btBvhTriangleMeshShape*>(shape));
            return false;
        }
        // A ray that starts inside a solid does not hit it from within.
        Body* body = BodyOf(object);
        return !(body && body->ContainsPoint(from));
    }
    // Bullet walks a mesh's tree for a ray with a slab test at every node it
    // enters, most of a short ray's cost. The triangles under the ray's box
    // are the same ones in the same order, found by the tree's cheap whole-
    // number box test, and each is then tested by Bullet's own ray-triangle
    // code, so the hits are exactly Bullet's. Meshes at the world's origin
    // only: elsewhere the ray would first be moved into the mesh's own space.
    void TestMesh(const btCollisionObject* object, const btBvhTriangleMeshShape* mesh) const {
        MeshRayHits hits(from, to, const_cast<RayCallback&>(*this), object);
        hits.m_hitFraction = m_closestHitFraction;
        btVector3 low = from, high = from;
        low.setMin(to);
        high.setMax(to);
        TrianglesUnder(BodyOf(object), mesh, low, high, hits);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        glm::vec3 normal = SafeNormal(n, -direction);
        if (glm::dot(normal, direction) > 0) normal = -normal;  // out of the surface, towards the origin
        btVector3 point = from.lerp(to, r.m_hitFraction);
        out.push_back({ColliderOf(r.m_collisionObject), r.m_hitFraction * length, ToGlm(point), normal});
        return m_closestHitFraction;  // keep looking: every hit counts
    }
};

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
        if (glm::dot(normal, direction) > 0) normal = -normal;
        // Placed by the fraction: Bullet's own hit point is not reliable for sweeps.
        float distance = r.m_hitFraction * length;
        glm::vec3 centre = origin + direction * distance;
        out.push_back({ColliderOf(r.m_hitCollisionObject), distance, centre - normal * radius, normal});
        return m_closestHitFraction;
    }
};

// The triangles of one mesh under a capsule (or a sphere: a segment of
// length 0), tested exactly; keeps the nearest.
struct MeshTriangleCallback : btTriangleCallback {
    glm::vec3 a, b;  // the segment, in the mesh's own space
    physics_detail::SegmentTriangleResult nearest;
    glm::vec3 faceNormal{0.0f};

    MeshTriangleCallback(const glm::vec3& from, const glm::vec3& to) : a(from), b(to) {
        nearest.distanceSquared = std::numeric_limits<float>::infinity();
    }
    void processTriangle(btVector3* t, int, int) override {
        glm::vec3 p0 = ToGlm(t[0]), p1 = ToGlm(t[1]), p2 = ToGlm(t[2]);
        auto r = physics_detail::ClosestSegmentTriangle(a, b, p0, p1, p2);
        if (r.distanceSquared < nearest.distanceSquared) {
            nearest = r;
            faceNormal = glm::cross(p1 - p0, p2 - p0);
        }
    }
};

// Contacts between a query object and the world's colliders. Bullet may hand
// the query object over as either side of a contact, so the normal is turned
// to point out of the other collider, towards the query object.
//
// Meshes are not handed to Bullet: its GJK runs on every triangle under the
// query's box and was most of a kart's step. When the query is a capsule or
// sphere (a segment and a radius), each mesh is tested here instead, exactly,
// against the few triangles its BVH finds under the query's box.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    Filter filter;
    const btCollisionObject* query;
    glm::vec3 fallbackNormal;
    std::vector<Candidate>& out;
    bool segmentQuery = false;
    glm::vec3 segmentA{0.0f}, segmentB{0.0f};
    float radius = 0;

    OverlapCallback(Filter f, const btCollisionObject* q, const glm::vec3& fallback, std::vector<Candidate>& o)
        : filter(f), query(q), fallbackNormal(fallback), out(o) {}
    void UseSegment(const glm::vec3& a, const glm::vec3& b, float r) {
        segmentQuery = true;
        segmentA = a;
        segmentB = b;
        radius = r;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accept(object)) return false;
        const btCollisionShape* shape = object->getCollisionShape();
        if (!segmentQuery || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return true;
        TestMesh(object, static_cast<const btBvhTriangleMeshShape*>(shape));
        return false;
    }
    void TestMesh(const btCollisionObject* object, const btBvhTriangleMeshShape* mesh) const {
        const btTransform& pose = object->getWorldTransform();
        glm::vec3 a = ToGlm(pose.invXform(ToBt(segmentA))), b = ToGlm(pose.invXform(ToBt(segmentB)));
        glm::vec3 reach(radius);
        MeshTriangleCallback triangles(a, b);
        TrianglesUnder(BodyOf(object), mesh, ToBt(glm::min(a, b) - reach), ToBt(glm::max(a, b) + reach), triangles);
        const auto& n = triangles.nearest;
        if (!(n.distanceSquared <= radius * radius)) return;
        float distance = std::sqrt(n.distanceSquared);
        glm::vec3 out = n.onSegment - n.onTriangle;
        glm::vec3 local = distance > 1e-6f ? out / distance : glm::vec3(0.0f);
        btVector3 normal = pose.getBasis() * ToBt(local);
        if (!(distance > 1e-6f)) {
            // The segment touches the face itself: the face's normal, on the query's side.
            normal = pose.getBasis() * ToBt(triangles.faceNormal);
            if (normal.dot(ToBt(fallbackNormal)) < 0) normal = -normal;
        }
        this->out.push_back({ColliderOf(object), distance - radius, ToGlm(pose(ToBt(n.onTriangle))),
                             SafeNormal(normal, fallbackNormal)});
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;  // near, not touching
        bool queryIsA = w0->getCollisionObject() == query;
        const btCollisionObject* other = queryIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        btVector3 n = queryIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        btVector3 p = queryIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        out.push_back({ColliderOf(other), cp.getDistance(), ToGlm(p), SafeNormal(n, fallbackNormal)});
        return 0;
    }
};

// The deepest contact of one pair, as the direction that moves `first` out.
struct PairCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first;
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

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CapsuleFromSegment(const glm::vec3& a, const glm::vec3& b, btTransform& pose, float& halfLength) {
    glm::vec3 axis = b - a;
    float len = glm::length(axis);
    halfLength = 0.5f * len;
    glm::quat q(1, 0, 0, 0);
    if (len > 1e-6f) {
        // The shortest rotation taking +Y (Bullet's capsule axis) onto the segment.
        glm::vec3 to = axis / len;
        float d = to.y;
        if (d < -0.999999f)
            q = glm::quat(0, 1, 0, 0);  // half a turn about X
        else
            q = glm::normalize(glm::quat(1 + d, glm::cross(glm::vec3(0, 1, 0), to)));
    }
    pose = Pose(0.5f * (a + b), q);
}

}  // namespace

int PhysicsWorld::RaycastAll(const Ray& ray, std::span<RaycastHit> hits, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers) const {
    float dirLen = glm::length(ray.direction);
    // Non-finite input would poison Bullet's bounding boxes: it finds nothing instead.
    if (hits.empty() || !(dirLen > 1e-12f) || !std::isfinite(dirLen) || !(maxDistance > 0) || !Finite(ray.origin))
        return 0;
    SyncTransforms();
    glm::vec3 dir = ray.direction / dirLen;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * len);
    RayCallback cb({mask, triggers}, from, to, dir, len, m_Impl->candidates);
    m_Impl->candidates.clear();
    // What btCollisionWorld::rayTest does, with the broadphase asked for the
    // objects under the ray's box rather than by its slab test of every node:
    // the same order of objects (both walks go down the same tree the same
    // way), a few more of them, each then tested exactly as Bullet would; an
    // object whose box the ray misses cannot be hit.
    struct Objects : btBroadphaseAabbCallback {
        btTransform fromPose, toPose;
        RayCallback& result;
        Objects(const btVector3& a, const btVector3& b, RayCallback& r)
            : fromPose(btMatrix3x3::getIdentity(), a), toPose(btMatrix3x3::getIdentity(), b), result(r) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (result.m_closestHitFraction == btScalar(0)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (result.needsCollision(object->getBroadphaseHandle()))
                btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                                object->getWorldTransform(), result);
            return true;
        }
    };
    Objects objects(from, to, cb);
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    m_Impl->world.getBroadphase()->aabbTest(low, high, objects);
    return m_Impl->Pick(hits, WriteHit{});
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) const {
    RaycastHit nearest;
    if (RaycastAll(ray, std::span<RaycastHit>(&nearest, 1), maxDistance, mask, triggers) == 0) return false;
    hit = nearest;
    return true;
}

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
        cb.UseSegment(ray.origin, ray.origin, radius);
        m_Impl->world.contactTest(&probe, cb);
    }
    // Of several contacts with one collider the deepest is kept: deepest first, then all at distance 0.
    physics_detail::SortByDistance(candidates);
    auto& excluded = m_Impl->excluded;
    excluded.clear();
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
    btCapsuleShape capsule(radius, 2.0f * half);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(pose);
    auto& candidates = m_Impl->candidates;
    candidates.clear();
    OverlapCallback cb({mask, triggers}, &probe, glm::vec3(0, 1, 0), candidates);
    cb.UseSegment(a, b, radius);
    m_Impl->world.contactTest(&probe, cb);
    return m_Impl->Pick(colliders, WriteCollider{});  // deepest first
}

Penetration PhysicsWorld::ComputePenetration(const Collider& first, const glm::vec3& firstPosition,
                                             const glm::quat& firstRotation, const Collider& second,
                                             const glm::vec3& secondPosition, const glm::quat& secondRotation) const {
    Penetration result;
    if (&first == &second) return result;
    // Registered colliders lend their built shapes; others get one built for this call.
    Body* bodies[2] = {first.m_Body, second.m_Body};
    std::unique_ptr<Body> temp[2];
    const Collider* colliders[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (bodies[i]) {
            m_Impl->Sync(*bodies[i]);
        } else {
            temp[i] = std::make_unique<Body>();
            temp[i]->collider = const_cast<Collider*>(colliders[i]);
            auto key = physics_detail::KeyOf(*colliders[i], colliders[i]->transform().lossyScale());
            if (!temp[i]->Build(key)) return result;
            bodies[i] = temp[i].get();
        }
        if (!bodies[i]->shape) return result;
    }
    if (bodies[0]->shape->isConcave() && bodies[1]->shape->isConcave()) return result;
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

}  // namespace engine
