// The note drills of KeyboardInput. Their work is in NoteDrills.cpp; each
// method hands it this component's controls, fields and staff objects as they
// are at this tick, so a link changed in the scene is seen at the next tick.
#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteDrills.h"

namespace KartGame::KartSystems {

namespace {

engine::Transform* TransformOf(engine::GameObject* object) { return object ? &object->transform() : nullptr; }

DrillTarget TargetOf(KeyboardInput& input, engine::RandomSources& random) {
    DrillTarget t;
    t.levelselector = input.levelselector;
    t.clefdropdown = input.clefdropdown;
    t.dropdown = input.dropdown;
    const std::vector<engine::Toggle*> toggles = input.noteToggles();
    for (std::size_t i = 0; i < t.noteToggles.size() && i < toggles.size(); ++i) t.noteToggles[i] = toggles[i];
    t.tuningnumber = input.tuningnumber;
    t.forwardvalues = &input.forwardvalues;
    t.leftvalues = &input.leftvalues;
    t.rightvalues = &input.rightvalues;
    t.minimumvalue = &input.minimumvalue;
    t.maximumvalue = &input.maximumvalue;
    t.intunevalue = &input.intunevalue;
    t.notehead = TransformOf(input.notehead);
    t.sharpsign = TransformOf(input.sharpsign);
    t.flatsign = TransformOf(input.flatsign);
    t.forwardnote = &input.forwardnote;
    t.leftnote = &input.leftnote;
    t.rightnote = &input.rightnote;
    t.random = &random;
    return t;
}

}  // namespace

void KeyboardInput::ChangeNote1() { RunPoolDrill(0, TargetOf(*this, engine().random())); }
void KeyboardInput::ChangeNote11() { RunPoolDrill(1, TargetOf(*this, engine().random())); }
void KeyboardInput::ChangeNote2() { RunPoolDrill(2, TargetOf(*this, engine().random())); }
void KeyboardInput::ChangeNote22() { RunPoolDrill(3, TargetOf(*this, engine().random())); }
void KeyboardInput::ChangeNote3() { RunChromaticDrill(TargetOf(*this, engine().random())); }
void KeyboardInput::AutoPilotOff() { RunSteeringDrill(TargetOf(*this, engine().random())); }
void KeyboardInput::ChangeNoteCustom() { RunCustomDrill(TargetOf(*this, engine().random())); }

}  // namespace KartGame::KartSystems
