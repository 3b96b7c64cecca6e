/*
 * Shows the display that fits the chosen input and hides the other two. Each update reads the mode
 * from the voice component, then fills the key strip from the piano's state or the MIDI line from
 * its system. Every display pointer may be null, and that part is then skipped.
 */
#include "game/voice/PianoStrip.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/midi/MidiInput.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteInputs.h"
#include "game/voice/StaffReader.h"

namespace KartGame::KartSystems {

std::string PianoStrip::KeyText(std::size_t key, const PianoKeys& piano) {
    return std::string(kPianoKeys[key].label) + "\n" + PitchName(piano.PitchOf(key));
}

void PianoStrip::Update() {
    const NoteInputs* notes = engine().FindSystem<NoteInputs>();
    // With no voice component the mode falls back to the microphone, so the level meter is the one
    // shown.
    const NoteInputMode mode = voice ? voice->noteInputMode() : NoteInputMode::Microphone;
    // Without NoteInputs there is no piano to read, so the strip stays hidden even in keyboard
    // mode.
    const bool piano = notes && mode == NoteInputMode::ComputerKeyboard;
    if (strip && strip->activeSelf() != piano) strip->SetActive(piano);
    if (piano) {
        const std::optional<std::size_t> lit = notes->piano().LitKey();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!keys[i]) continue;
            keys[i]->SetText(KeyText(i, notes->piano()));
            // An empty lit equals no index, so with nothing held all keys take their plain
            // colours.
            keys[i]->color = lit == i ? kLit : kPianoKeys[i].black ? kBlackKey : kWhiteKey;
        }
    }
    if (levelMeter) {
        const bool mic = mode == NoteInputMode::Microphone;
        if (levelMeter->gameObject().activeSelf() != mic) levelMeter->gameObject().SetActive(mic);
    }
    if (midiStatus) {
        const bool midi = mode == NoteInputMode::MidiKeyboard;
        if (midiStatus->gameObject().activeSelf() != midi) midiStatus->gameObject().SetActive(midi);
        if (midi) {
            const engine::MidiInput* input = notes ? notes->midi() : nullptr;
            midiStatus->SetText(input ? input->statusLine() : "no MIDI system");
        }
    }
}

}  // namespace KartGame::KartSystems
