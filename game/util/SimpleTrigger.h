#pragma once
// A trigger volume that raises a scene event when one chosen rigid body enters
// it, and ignores every other collider.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Colliders.h"

class SimpleTrigger : public engine::Component, public engine::ITriggerListener {
public:
    // The rigid body whose colliders set the trigger off; nothing does while it is empty.
    engine::Rigidbody* triggerBody = nullptr;
    // Wired by the scene.
    engine::SceneEvent onTriggerEnter;

    // Called by the collision world when a collider enters this object's trigger volume.
    void OnTriggerEnter(engine::Collider& other) override;
};
