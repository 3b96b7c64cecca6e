/*
 * Tracks the chosen input and reports the one note held on it. While the computer keyboard is
 * chosen, each frame's key states go into the piano, and HeldNote reads the result; MIDI notes
 * come straight from their own system. Systems are looked up at each use, and a missing one gives
 * no note.
 */
#include "game/voice/NoteInputs.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/midi/MidiInput.h"

namespace KartGame::KartSystems {

void NoteInputs::UseMode(NoteInputMode mode) {
    if (mode == m_Mode) return;
    m_Mode = mode;
    // A key held while the piano was chosen must not stay down when it comes back.
    m_Piano.ReleaseAll();
    if (engine::Input* input = m_Engine.FindSystem<engine::Input>())
        input->ClaimNoteKeys(mode == NoteInputMode::ComputerKeyboard);
}

const engine::MidiInput* NoteInputs::midi() const { return m_Engine.FindSystem<engine::MidiInput>(); }

std::optional<int> NoteInputs::HeldNote(NoteInputMode mode) const {
    switch (mode) {
        case NoteInputMode::ComputerKeyboard: return m_Piano.Sounding();
        case NoteInputMode::MidiKeyboard:
            if (const engine::MidiInput* m = midi()) return m->notes().Latest();
            return std::nullopt;
        case NoteInputMode::Microphone: return std::nullopt;
    }
    return std::nullopt;
}

void NoteInputs::BeginFrame() {
    const engine::Input* input = m_Engine.FindSystem<engine::Input>();
    if (!input || m_Mode != NoteInputMode::ComputerKeyboard) return;
    if (input->focusLostThisFrame()) m_Piano.ReleaseAll();
    // Octave shifts come before the presses, so a key pressed in the same frame takes the new
    // octave.
    if (input->GetKeyDown(kOctaveDownKey)) m_Piano.OctaveDown();
    if (input->GetKeyDown(kOctaveUpKey)) m_Piano.OctaveUp();
    for (std::size_t i = 0; i < kPianoKeys.size(); ++i) {
        const engine::Key key = kPianoKeys[i].key;
        if (input->GetKeyDown(key)) m_Piano.Press(i);
        // Checked after the press, so a key already up again by this frame does not stay held.
        if (!input->GetKey(key)) m_Piano.Release(i);
    }
}

}  // namespace KartGame::KartSystems
