#pragma once
// The played notes over the race: the computer keyboard's piano strip along
// the bottom of the screen and the MIDI keyboard's line above it (PianoStrip.h).
#include "engine/core/Scene.h"

namespace KartGame::KartSystems {
class KeyboardInput;
class PianoStrip;
}  // namespace KartGame::KartSystems

namespace game {

// On `canvasObject` (an in-race overlay), reading `voice`'s choice of input.
KartGame::KartSystems::PianoStrip& BuildNoteInputHud(engine::Scene& scene, engine::GameObject& canvasObject,
                                                     const KartGame::KartSystems::KeyboardInput& voice);

}  // namespace game
