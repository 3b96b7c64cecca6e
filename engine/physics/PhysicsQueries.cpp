// Queries: rays, sphere sweeps, capsule overlaps and pair separation, each
// collecting Bullet's answers as candidates and keeping the nearest.
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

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
    m_Impl->world.rayTest(from, to, cb);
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
