// The note drills of KeyboardInput. Their work is in NoteDrills.cpp; each
// method reads this component's controls and links as they are at this tick
// (a link changed in the scene is seen at the next tick), runs the drill and
// applies what it changed to the component's fields and staff objects.
#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteDrills.h"

namespace KartGame::KartSystems {

namespace {

std::optional<int> ValueOf(const engine::Dropdown* d) { return d ? std::optional<int>(d->value()) : std::nullopt; }
engine::Transform* TransformOf(engine::GameObject* object) { return object ? &object->transform() : nullptr; }

}  // namespace

DrillInputs KeyboardInput::DrillInputsNow() const {
    DrillInputs in;
    in.level = ValueOf(levelselector);
    in.clef = ValueOf(clefdropdown);
    in.transposition = ValueOf(dropdown);
    const std::vector<engine::Toggle*> toggles = noteToggles();
    for (std::size_t i = 0; i < in.notesOn.size() && i < toggles.size(); ++i)
        if (toggles[i]) in.notesOn[i] = toggles[i]->isOn();
    in.notehead = notehead != nullptr;
    in.sharpsign = sharpsign != nullptr;
    in.flatsign = flatsign != nullptr;
    in.tuningnumber = tuningnumber;
    return in;
}

void KeyboardInput::ApplyDrill(std::optional<DrillChange> change) {
    if (!change) return;
    forwardvalues = std::move(change->forwardvalues);
    forwardnote = change->forwardnote;
    if (change->tuner) {
        minimumvalue = change->tuner->minimumvalue;
        maximumvalue = change->tuner->maximumvalue;
        intunevalue = change->tuner->intunevalue;
    }
    if (change->steering) {
        leftvalues = std::move(change->steering->leftvalues);
        rightvalues = std::move(change->steering->rightvalues);
        leftnote = change->steering->leftnote;
        rightnote = change->steering->rightnote;
    }
    ApplyStaffMoves(change->moves, {TransformOf(notehead), TransformOf(sharpsign), TransformOf(flatsign)});
    onNoteDrawn.Invoke();
}

void KeyboardInput::ChangeNote1() { ApplyDrill(RunPoolDrill(0, DrillInputsNow(), engine().random())); }
void KeyboardInput::ChangeNote11() { ApplyDrill(RunPoolDrill(1, DrillInputsNow(), engine().random())); }
void KeyboardInput::ChangeNote2() { ApplyDrill(RunPoolDrill(2, DrillInputsNow(), engine().random())); }
void KeyboardInput::ChangeNote22() { ApplyDrill(RunPoolDrill(3, DrillInputsNow(), engine().random())); }
void KeyboardInput::ChangeNote3() { ApplyDrill(RunChromaticDrill(DrillInputsNow(), engine().random())); }
void KeyboardInput::AutoPilotOff() { ApplyDrill(RunSteeringDrill(DrillInputsNow())); }
void KeyboardInput::ChangeNoteCustom() { ApplyDrill(RunCustomDrill(DrillInputsNow(), engine().random())); }
void KeyboardInput::ChangeNoteWeak() {
    const DrillInputs in = DrillInputsNow();
    // Asked only on its own level: the pool comes from the statistics.
    std::vector<WeightedNote> pool;
    if (in.level == kWeakNotesLevel && in.clef && weakNotes) pool = weakNotes(StaffFromClef(*in.clef));
    ApplyDrill(RunWeakNoteDrill(in, pool, engine().random()));
}

}  // namespace KartGame::KartSystems
