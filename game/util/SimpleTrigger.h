#pragma once
// A trigger volume that raises a scene event when one chosen rigid body enters
// it, and ignores every other collider.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class SimpleTrigger : public engine::Component {
public:
    // The rigid body whose colliders set the trigger off; nothing does while it is
    // empty. Held as an identity only (never dereferenced), so any body type of the
    // collision world can be linked here.
    const void* triggerBody = nullptr;
    // Wired by the scene.
    engine::SceneEvent onTriggerEnter;

    // Called by the collision world when a collider enters this object's trigger
    // volume, with the rigid body that collider belongs to (nullptr for a collider
    // without one).
    void OnTriggerEnter(const void* enteringBody);
};
