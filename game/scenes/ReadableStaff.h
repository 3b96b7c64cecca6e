#pragma once
// The staff objects of "SampleScene" as a reader looks at them (StaffReader.h):
// for the singer, the trace, the headless race and the note statistics alike.
#include "engine/ui/Controls.h"
#include "game/scenes/StaffBuilder.h"
#include "game/voice/StaffReader.h"

namespace game {

KartGame::KartSystems::StaffObjects ReadableStaff(const BuiltStaff& staff, const engine::Dropdown* transposition);

}  // namespace game
