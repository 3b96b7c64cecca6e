// The played notes of KeyboardInput (NoteInput.h): the MIDI keyboard and the
// computer keyboard. Their note is read when the kart reads its drive, so a
// key drives the kart from the first fixed step after it went down; the rule
// from the note to the drive is the voice's (DriveRule.h).
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/Listening.h"
#include "game/voice/NoteInputs.h"

namespace KartGame::KartSystems {

NoteInputMode KeyboardInput::noteInputMode() const {
    return noteinputselector ? NoteInputModeOfIndex(noteinputselector->value()) : noteInput;
}

OctaveRule KeyboardInput::octaveRule() const {
    return OctaveRuleOf(octaveselector ? octaveselector->value() == 1 : exactOctave);
}

void KeyboardInput::ReadStoredNoteInput() {
    const auto* store = engine().FindSystem<engine::PreferenceStore>();
    if (!store) return;
    if (!noteinputselector) {
        const IntPreference& key = AddedPreferenceKeys::noteInput;
        noteInput = NoteInputModeOfIndex(store->GetInt(key.key, key.defaultValue));
    }
    if (!octaveselector) {
        const IntPreference& key = AddedPreferenceKeys::exactOctave;
        exactOctave = store->GetInt(key.key, key.defaultValue) == 1;
    }
}

HeldNoteTargets KeyboardInput::HeldNoteTargetsNow() const {
    HeldNoteTargets t{forwardnote, leftnote, rightnote, {}, {}, {}};
    if (octaveRule() != OctaveRule::ExactOctave) return t;
    StaffObjects view = staffview;
    if (!view.dropdown) view.dropdown = dropdown;
    const StaffReading r = ReadStaff(view);
    if (r.kind == StaffReading::Kind::Nothing) return t;
    t.forwardPitch = r.forward;
    if (r.kind == StaffReading::Kind::Steering) {
        t.leftPitch = r.left;
        t.rightPitch = r.right;
    }
    return t;
}

std::optional<NoteMatch> KeyboardInput::HeldNoteMatch() const {
    const NoteInputMode mode = noteInputMode();
    if (mode == NoteInputMode::Microphone) return std::nullopt;
    const NoteInputs* notes = engine().FindSystem<NoteInputs>();
    const std::optional<int> held = notes ? notes->HeldNote(mode) : std::nullopt;
    return MatchHeldNote(held, HeldNoteTargetsNow(), octaveRule());
}

std::optional<DriveValues> KeyboardInput::HeldNoteDrive() const {
    const std::optional<NoteMatch> match = HeldNoteMatch();
    if (!match) return std::nullopt;
    return DriveFor(*match, OnSteeringLevel(), DownArrowHeld());
}

float KeyboardInput::Acceleration() const {
    if (const std::optional<DriveValues> d = HeldNoteDrive()) return d->acceleration;
    return m_Acceleration;
}

float KeyboardInput::Steering() const {
    if (const std::optional<DriveValues> d = HeldNoteDrive(); d && d->steers) return d->steering;
    return m_Steering;
}

void KeyboardInput::FollowHeldNote() {
    const NoteInputMode mode = noteInputMode();
    if (NoteInputs* notes = engine().FindSystem<NoteInputs>()) notes->UseMode(mode);
    const std::optional<NoteMatch> match = HeldNoteMatch();
    if (!match) return;
    const DriveValues d = DriveFor(*match, OnSteeringLevel(), DownArrowHeld());
    m_Acceleration = d.acceleration;
    if (d.steers) m_Steering = d.steering;
    // Once a frame, as precise listening checks: the staff's mark and the note
    // statistics hear a played note as they hear a sung one.
    onPitchChecked.Invoke(*match);
}

void KeyboardInput::ShowHeldNote() {
    if (!tunerreadout) return;
    const NoteInputs* notes = engine().FindSystem<NoteInputs>();
    const std::optional<int> held = notes ? notes->HeldNote(noteInputMode()) : std::nullopt;
    // A played note is exactly in tune at the player's reference pitch.
    const float hz = held ? static_cast<float>(FrequencyOf(*held, 440.0 + tuningnumber)) : 0.0f;
    tunerreadout->SetText(TunerReadout(hz, tuningnumber));
}

}  // namespace KartGame::KartSystems
