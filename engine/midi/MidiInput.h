#pragma once
// The MIDI input of the game: a port (the ALSA sequencer, a MIDI file played
// in game time, or nothing) hands bytes over once a frame, before anything
// else of the frame reads them; the system parses them (MidiStream.h) into
// the notes that sound.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/midi/MidiStream.h"
#include "engine/midi/StandardMidiFile.h"

namespace engine {

class Engine;

class IMidiPort {
public:
    virtual ~IMidiPort() = default;
    // Appends the bytes that arrived since the last call (a device), or that
    // fall due up to `seconds` of the port's clock (a file). Returns false
    // when what was sounding must be forgotten (every device went away).
    virtual bool Read(double seconds, std::vector<std::uint8_t>& bytes) = 0;
    // One line for the screen: the keyboard in use, or why there is none.
    virtual std::string Describe() const = 0;
};

// No MIDI at all (a headless run without a file).
class NoMidiPort : public IMidiPort {
public:
    explicit NoMidiPort(std::string why = "no MIDI keyboard connected") : m_Why(std::move(why)) {}
    bool Read(double, std::vector<std::uint8_t>&) override { return true; }
    std::string Describe() const override { return m_Why; }

private:
    std::string m_Why;
};

// A take from a file, message by message as its clock passes their time.
class MidiFilePort : public IMidiPort {
public:
    MidiFilePort(MidiTake take, std::string name) : m_Take(std::move(take)), m_Name(std::move(name)) {}
    bool Read(double seconds, std::vector<std::uint8_t>& bytes) override;
    std::string Describe() const override { return "MIDI file: " + m_Name; }
    // Every message has been handed over.
    bool ended() const { return m_Next >= m_Take.messages.size(); }
    double lengthSeconds() const { return m_Take.lengthSeconds; }

private:
    MidiTake m_Take;
    std::string m_Name;
    std::size_t m_Next = 0;
};

class MidiInput : public EngineSystem {
public:
    MidiInput(Engine& engine, std::unique_ptr<IMidiPort> port);
    // Reads the port: its clock is the game time that passed since the
    // system was installed, so a paused game stops a file where it is.
    void BeginFrame() override;

    const SoundingNotes& notes() const { return m_Notes; }
    // The port's line for the screen.
    std::string statusLine() const { return m_Port ? m_Port->Describe() : "no MIDI system"; }
    // The port's clock, s of game time.
    double clockSeconds() const { return m_Clock; }
    IMidiPort* port() const { return m_Port.get(); }

private:
    Engine& m_Engine;
    std::unique_ptr<IMidiPort> m_Port;
    MidiStreamParser m_Parser;
    SoundingNotes m_Notes;
    std::vector<std::uint8_t> m_Bytes;
    double m_Start = 0;
    double m_Clock = 0;
};

}  // namespace engine
