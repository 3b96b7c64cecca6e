#pragma once
// The voice component's links into the track and the staff, set in one place.
#include "game/scenes/StaffBuilder.h"
#include "game/scenes/TrackBuilder.h"

namespace KartGame::KartSystems {
class KeyboardInput;
}

namespace game {

// Waypoints and their reach, the notehead and the signs, the steering
// staves, the tuner's marker and its renderer. The controls (dropdowns,
// fields, toggles) belong to the menu and are linked with it.
void LinkVoiceToScene(KartGame::KartSystems::KeyboardInput& voice, const BuiltTrack& track, const BuiltStaff& staff);

}  // namespace game
