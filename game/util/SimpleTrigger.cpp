#include "game/util/SimpleTrigger.h"

void SimpleTrigger::OnTriggerEnter(const void* enteringBody) {
    if (triggerBody && enteringBody == triggerBody) onTriggerEnter.Invoke();
}
