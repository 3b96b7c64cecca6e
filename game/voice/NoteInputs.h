#pragma once
// Where the played notes come from, for the voice component: the computer
// keyboard's piano (read from engine::Input) and the MIDI input (engine::MidiInput,
// when installed). An engine system installed after Input and MidiInput, so
// that at the start of every frame it sees the keys of this frame, and
// everything after it (every fixed step) sees the notes.
#include <optional>

#include "engine/core/System.h"
#include "game/voice/NoteInput.h"
#include "game/voice/PianoKeys.h"

namespace engine {
class Engine;
class MidiInput;
}  // namespace engine

namespace KartGame::KartSystems {

class NoteInputs : public engine::EngineSystem {
public:
    explicit NoteInputs(engine::Engine& engine) : m_Engine(engine) {}

    // The chosen input. The computer keyboard takes its keys from the
    // buttons while chosen, and gives them back (all released) when not.
    void UseMode(NoteInputMode mode);
    NoteInputMode mode() const { return m_Mode; }

    // The note that sounds from `mode`'s source; none from the microphone
    // (the voice is heard, not held) and none from a source not installed.
    std::optional<int> HeldNote(NoteInputMode mode) const;

    const PianoKeys& piano() const { return m_Piano; }
    // Null when the run installed no MIDI input.
    const engine::MidiInput* midi() const;

    void BeginFrame() override;

private:
    engine::Engine& m_Engine;
    NoteInputMode m_Mode = NoteInputMode::Microphone;
    PianoKeys m_Piano;
};

}  // namespace KartGame::KartSystems
