#pragma once
#include "engine/core/Engine.h"

namespace game {

inline constexpr const char* kSampleScene = "SampleScene";

// Registers every scene of the game with the engine.
void RegisterScenes(engine::Engine& engine);

}  // namespace game
