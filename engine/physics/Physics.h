#pragma once
// The collision world in one include, for components.
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
