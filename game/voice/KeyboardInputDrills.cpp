// The note drills of KeyboardInput: filled in by the note-drill work.
#include "game/voice/KeyboardInput.h"

namespace KartGame::KartSystems {

void KeyboardInput::ChangeNote1() {}
void KeyboardInput::ChangeNote11() {}
void KeyboardInput::ChangeNote2() {}
void KeyboardInput::ChangeNote22() {}
void KeyboardInput::ChangeNote3() {}
void KeyboardInput::AutoPilotOff() {}
void KeyboardInput::ChangeNoteCustom() {}

}  // namespace KartGame::KartSystems
