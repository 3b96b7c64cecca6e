#include "game/voice/KeyboardInput.h"

namespace KartGame::KartSystems {

const KeyboardInput::TunerBand KeyboardInput::kInTune{"Note is in tune!", {0, 1, 0, 1}, 0.25f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlyFlat{"Note is slightly flat! ", {1, 0.9215686f, 0.0156863f, 1}, 0.83f};
const KeyboardInput::TunerBand KeyboardInput::kSlightlySharp{"Note is slightly sharp! ", {1, 0.9215686f, 0.0156863f, 1}, -0.31f};
const KeyboardInput::TunerBand KeyboardInput::kVeryFlat{"Note is very flat! ", {1, 0, 0, 1}, 1.22f};
const KeyboardInput::TunerBand KeyboardInput::kVerySharp{"Note is very sharp! ", {1, 0, 0, 1}, -0.71f};

KeyboardInput::KeyboardInput() = default;
KeyboardInput::~KeyboardInput() = default;

void KeyboardInput::Start() {}
void KeyboardInput::Update() {}
void KeyboardInput::FixedUpdate() { m_FixedUpdateHappened = true; }
void KeyboardInput::ScheduledUpdate() {}
void KeyboardInput::AnalyzeSound() {}

engine::Routine KeyboardInput::SetUpAudio() { co_return; }
void KeyboardInput::ScheduleCustomDrill(const std::string&, bool) {}
void KeyboardInput::ReadTuning(const std::string&, bool) {}
void KeyboardInput::GradePitch(int) {}
void KeyboardInput::AutoSteer() {}

}  // namespace KartGame::KartSystems
