// Kept apart from the UI controls: engine/input's Button enum and engine/ui's
// Button control share a name, so the two headers cannot meet in one file.
#include "game/voice/VoiceKeys.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace KartGame::KartSystems {

bool DownArrowHeld(const engine::Component& component) {
    const engine::Input* input = component.engine().FindSystem<engine::Input>();
    return input && input->GetKey(engine::Key::DownArrow);
}

}  // namespace KartGame::KartSystems
