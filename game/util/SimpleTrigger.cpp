/*
 * Matches by body identity, so any collider attached to triggerBody raises the event.
 */
#include "game/util/SimpleTrigger.h"

void SimpleTrigger::OnTriggerEnter(engine::Collider& other) {
    if (triggerBody && other.attachedRigidbody() == triggerBody) onTriggerEnter.Invoke();
}
