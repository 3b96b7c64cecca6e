// Shapes: building each collider's Bullet shape from its fields and its
// object's scale, keeping poses and broadphase boxes in line with the
// objects, and the world's register of colliders and bodies.
#include <cmath>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace physics_detail {

// Turns each collider's fields and its object's scale into a key, and builds a Bullet shape from
// that key. Sync rebuilds the shape only when the key differs from the stored one, and otherwise
// just moves the object and refreshes its box. Registering a collider syncs it at once; later
// changes to its fields or transform reach Bullet only through another sync. The world owns the
// Body entries, while colliders and rigidbodies are held by raw pointer, so each side has to be
// cleared when the other goes.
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
            k.direction = std::clamp(s.direction, 0, 2);
            break;
        }
        case ShapeKind::Mesh: k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion(); break;
    }
    return k;
}

// Returns false only for a mesh without indices, leaving the shape null. The old shape is freed
// first, so the caller must already have taken the object out of the world.
bool Body::Build(const ShapeKey& k) {
    neighbourhood = {};
    // The shape goes before the interface it reads, and the interface before the arrays it points
    // into.
    shape.reset();
    meshInterface.reset();
    meshIndices.clear();
    meshVertices.clear();
    glm::vec3 s = glm::abs(k.scale);
    // Uses the signed scale, so mirroring moves the centre to the other side: centre x 1 at scale
    // -2 gives -2. Sizes use the absolute scale.
    offset = btTransform(btQuaternion::getIdentity(), ToBt(k.center * k.scale));
    switch (k.kind) {
        case ShapeKind::Box: {
            glm::vec3 half = glm::max(glm::abs(k.size) * s * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // Bullet counts the margin inside the half extents, so a thin box needs a smaller one
            // to keep some core.
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::max(kMinExtent, std::abs(k.radius) * std::max({s.x, s.y, s.z}));
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int axis = k.direction;
            // The modulo picks the two axes across the capsule: for axis 2 they are 0 and 1.
            float r = std::max(kMinExtent, std::abs(k.radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
            // Bullet wants the height without the caps. Height 2, radius 0.5 and scale (1, 3, 1)
            // along y give 6 - 1 = 5; a height below the diameter gives 0, which is a sphere.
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
            if (mesh.indices().empty()) return false;
            // The object's scale is baked into the vertices: a scaled BVH
            // would be rebuilt on every scale change anyway, and baked
            // vertices keep ray and sweep answers exact.
            meshVertices.reserve(mesh.vertices().size() * 3);
            for (const glm::vec3& v : mesh.vertices()) {
                glm::vec3 w = v * k.scale;
                meshVertices.insert(meshVertices.end(), {w.x, w.y, w.z});
            }
            meshIndices.assign(mesh.indices().begin(), mesh.indices().end());
            // Bullet keeps these pointers and copies nothing, so both arrays must stay unchanged
            // for as long as the shape lives.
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

// Tests against the pose last written by Sync. Comparisons are strict, so a point exactly on the
// surface is outside, and a mesh contains no point.
bool Body::ContainsPoint(const btVector3& world) const {
    if (!shape || !object) return false;
    btVector3 local = object->getWorldTransform().invXform(world);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<btBoxShape*>(shape.get())->getHalfExtentsWithMargin();
            return std::abs(local.x()) < h.x() && std::abs(local.y()) < h.y() && std::abs(local.z()) < h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return local.length2() < btScalar(std::pow(static_cast<btSphereShape*>(shape.get())->getRadius(), 2));
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<btCapsuleShape*>(shape.get());
            int up = c->getUpAxis();
            btScalar half = c->getHalfHeight();
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the capsule's inner segment: with half 2, a local height of 5
            // clamps to 2, and the distance is measured from there.
            onAxis[up] = std::clamp(local[up], -half, half);
            return (local - onAxis).length2() < c->getRadius() * c->getRadius();
        }
        default: return false;
    }
}

}  // namespace physics_detail

void PhysicsWorld::Impl::Sync(Body& b) {
    const Transform& t = b.collider->transform();
    glm::vec3 scale = t.lossyScale();
    physics_detail::ShapeKey key = physics_detail::KeyOf(*b.collider, scale);
    if (!b.built || !(key == b.key)) {
        // Must come before Build, which frees the shape the world would still be using.
        if (b.inWorld) world.removeCollisionObject(b.object.get());
        b.inWorld = false;
        b.key = key;
        b.built = true;
        // The key is already stored, so an empty mesh is not tried again until its version or
        // scale changes.
        if (!b.Build(key)) return;
        b.object->setCollisionShape(b.shape.get());
        b.object->setWorldTransform(b.WorldTransform(t.position(), t.rotation()));
        world.addCollisionObject(b.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        // Forces the pose step below to run for the new shape.
        b.poseValid = false;
    }
    if (!b.inWorld) return;
    glm::vec3 p = t.position();
    glm::quat q = t.rotation();
    // An object that has not moved costs only this comparison, with no broadphase update.
    if (b.poseValid && p == b.position && q == b.rotation) return;
    b.position = p;
    b.rotation = q;
    b.poseValid = true;
    b.object->setWorldTransform(b.WorldTransform(p, q));
    world.updateSingleAabb(b.object.get());
}

void PhysicsWorld::Impl::SyncAll() {
    for (auto& b : bodies) Sync(*b);
}

PhysicsWorld::PhysicsWorld(Scene& scene) : m_Impl(std::make_unique<Impl>()), m_Scene(&scene) {}

// Colliders and rigidbodies may outlive the world, so their pointers back to it are cleared.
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

std::size_t PhysicsWorld::colliderCount() const { return m_Impl->bodies.size(); }

void PhysicsWorld::Register(Collider& collider) {
    if (collider.m_Body) return;
    auto body = std::make_unique<Body>();
    body->collider = &collider;
    body->index = m_Impl->bodies.size();
    // The index changes when another entry is removed; the serial does not, and it is not reused,
    // so trigger pairs carry the serial.
    body->serial = m_Impl->nextSerial++;
    body->object = std::make_unique<btCollisionObject>();
    body->object->setUserPointer(&collider);
    collider.m_Body = body.get();
    collider.m_World = this;
    m_Impl->bodies.push_back(std::move(body));
    m_Impl->Sync(*m_Impl->bodies.back());
}

void PhysicsWorld::Unregister(Collider& collider) {
    Body* body = collider.m_Body;
    if (!body) return;
    auto& bodies = m_Impl->bodies;
    if (body->inWorld) m_Impl->world.removeCollisionObject(body->object.get());
    // Drops remembered overlaps, so no pair keeps a pointer to this collider, and it can enter a
    // trigger afresh after registering again.
    std::erase_if(m_Impl->inside, [&](const TriggerPair& p) { return p.trigger == &collider || p.other == &collider; });
    std::size_t i = body->index;
    collider.m_Body = nullptr;
    // Fills the gap with the last entry instead of shifting the rest: removing index 0 of 3 moves
    // entry 2 to 0 and corrects its index. The order of bodies is therefore not kept.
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
    // Unlike the swap used for colliders, this keeps the order, which FixedStep follows when
    // applying moves.
    std::erase(m_Impl->rigidbodies, &body);
}

// Inside a batch only the first call syncs, so transforms changed after it are not seen by later
// calls in that batch.
void PhysicsWorld::SyncTransforms() const {
    if (m_Impl->batchDepth > 0) {
        if (m_Impl->batchSynced) return;
        m_Impl->batchSynced = true;
    }
    m_Impl->SyncAll();
}

PhysicsWorld::QueryBatch::QueryBatch(const PhysicsWorld& world) : m_World(&world) {
    // Only the outermost batch clears the flag; a nested one, taking the depth from 1 to 2, reuses
    // the sync already done.
    if (m_World->m_Impl->batchDepth++ == 0) m_World->m_Impl->batchSynced = false;
}

PhysicsWorld::QueryBatch::~QueryBatch() { --m_World->m_Impl->batchDepth; }

}  // namespace engine
