#pragma once
#include "engine/core/Component.h"

namespace KartGame::KartSystems {

// Whether the keyboard's down-arrow key is held this frame (false in a run without input).
bool DownArrowHeld(const engine::Component& component);

}  // namespace KartGame::KartSystems
