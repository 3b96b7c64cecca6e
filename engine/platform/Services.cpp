/*
 * Looks up platform services by type among the systems of the component's engine, afresh on every
 * call, so no pointer is kept here between calls.
 */
#include "engine/core/Engine.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/PushService.h"

namespace engine {

GamesService* GamesServiceOf(const Component& component) { return component.engine().FindSystem<GamesService>(); }
PushService* PushServiceOf(const Component& component) { return component.engine().FindSystem<PushService>(); }

}  // namespace engine

#include "engine/platform/Screen.h"

namespace engine {

Screen* ScreenOf(const Component& component) { return component.engine().FindSystem<Screen>(); }

}  // namespace engine
