/*
 * Delivers due MIDI bytes once a frame: BeginFrame advances the clock, reads the port and feeds
 * the parser, whose finished events update the sounding notes.
 */
#include "engine/midi/MidiInput.h"

#include "engine/core/Engine.h"

namespace engine {

bool MidiFilePort::Read(double seconds, std::vector<std::uint8_t>& bytes) {
    // A message due exactly now is included: with times 0.5, 1.0 and 1.2, a call at 1.0 hands over
    // two and leaves m_Next on the third.
    for (; m_Next < m_Take.messages.size() && m_Take.messages[m_Next].seconds <= seconds; ++m_Next) {
        const TimedMidiMessage& m = m_Take.messages[m_Next];
        bytes.insert(bytes.end(), m.bytes.begin(), m.bytes.begin() + m.size);
    }
    return true;
}

MidiInput::MidiInput(Engine& engine, std::unique_ptr<IMidiPort> port)
    : m_Engine(engine), m_Port(std::move(port)), m_Start(engine.time().timeAsDouble()) {}

void MidiInput::BeginFrame() {
    // Measured from the start rather than summed per frame: float steps would drift.
    m_Clock = m_Engine.time().timeAsDouble() - m_Start;
    if (!m_Port) return;
    m_Bytes.clear();
    if (!m_Port->Read(m_Clock, m_Bytes)) {
        m_Parser.Reset();
        m_Notes.Clear();
    }
    for (std::uint8_t b : m_Bytes)
        if (auto e = m_Parser.Feed(b)) m_Notes.Apply(*e);
}

}  // namespace engine
