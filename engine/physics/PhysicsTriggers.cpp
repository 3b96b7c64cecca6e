// The physics step: kinematic moves, shapes brought in line, then the
// trigger entries, found by exact pair tests and reported in a fixed order.
#include <exception>
#include <iterator>
#include <string>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using physics_detail::BodyOf;
using physics_detail::ColliderOf;

namespace {

struct TriggerCallback : btCollisionWorld::ContactResultCallback {
    Collider* trigger;
    Rigidbody* triggerBody;
    const btCollisionObject* triggerObject;
    std::uint64_t triggerSerial;
    std::vector<TriggerPair>& out;

    TriggerCallback(const Body& t, const btCollisionObject* o, std::vector<TriggerPair>& v)
        : trigger(t.collider), triggerBody(t.stepRigidbody), triggerObject(o), triggerSerial(t.serial), out(v) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* other = ColliderOf(object);
        if (!other || other == trigger || other->gameObject().destroying()) return false;
        const Body* otherEntry = BodyOf(object);
        Rigidbody* otherBody = otherEntry ? otherEntry->stepRigidbody : other->attachedRigidbody();
        // Static scenery never "enters"; parts of one body do not enter each other.
        if (!triggerBody && !otherBody) return false;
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
        if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
        return 0;
    }
};

}  // namespace

void PhysicsWorld::FixedStep(float) {
    Impl& impl = *m_Impl;
    // 1. Kinematic moves, in the order the bodies came.
    for (std::size_t i = 0; i < impl.rigidbodies.size(); ++i) impl.rigidbodies[i]->ApplyPendingMoves();
    // 2. Every shape where its object now is.
    impl.SyncAll();
    // 3. Which colliders are inside which trigger volumes now.
    impl.nowInside.clear();
    // No game code runs until the entries are reported, so which body each
    // collider belongs to is looked up once here rather than for every pair.
    for (auto& b : impl.bodies) b->stepRigidbody = b->collider->attachedRigidbody();
    for (auto& b : impl.bodies) {
        if (!b->collider->isTrigger || !b->inWorld || b->collider->gameObject().destroying()) continue;
        TriggerCallback cb(*b, b->object.get(), impl.nowInside);
        impl.world.contactTest(b->object.get(), cb);
    }
    std::sort(impl.nowInside.begin(), impl.nowInside.end());
    impl.entries.clear();
    std::set_difference(impl.nowInside.begin(), impl.nowInside.end(), impl.inside.begin(), impl.inside.end(),
                        std::back_inserter(impl.entries));
    impl.inside.swap(impl.nowInside);
    if (impl.entries.empty()) return;

    // 4. The entries, after every move. A listener may switch colliders off
    // (they leave the world and the lists) or destroy objects (they stay in
    // memory until the end of the frame): check before each call.
    std::vector<TriggerPair> entries;
    entries.swap(impl.entries);
    for (const TriggerPair& entry : entries) {
        Collider* trigger = entry.trigger;
        Collider* other = entry.other;
        if (!trigger->registered() || !other->registered()) continue;
        if (trigger->gameObject().destroying() || other->gameObject().destroying()) continue;
        for (ITriggerListener* listener : trigger->gameObject().GetComponents<ITriggerListener>()) {
            auto* component = dynamic_cast<Component*>(listener);
            if (component && !component->isActiveAndEnabled()) continue;
            RunGuarded("OnTriggerEnter", [&] { listener->OnTriggerEnter(*other); });
        }
    }
    entries.clear();
    if (impl.entries.empty()) impl.entries.swap(entries);  // keep the reserved storage
}

}  // namespace engine
