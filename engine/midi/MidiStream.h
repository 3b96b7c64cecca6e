#pragma once
// MIDI as it travels: a stream of bytes (a keyboard's cable, the ALSA
// sequencer's decoded events, the events of a MIDI file) turned into the few
// messages a note input needs, and the notes those messages leave sounding.
//
// The parser keeps running status (a data byte after a complete message
// repeats its status), listens on all sixteen channels, reads a note-on with
// velocity 0 as a note-off, skips system-exclusive and common messages, and
// lets real-time bytes (clock, active sensing) through anywhere, even inside
// a message, without disturbing it. Data bytes with no status before them are
// dropped, as a receiver joining a stream mid-message must.
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct MidiEvent {
    enum class Kind { NoteOn, NoteOff, Sustain };
    Kind kind = Kind::NoteOn;
    int channel = 0;  // 0 .. 15
    int note = 0;     // 0 .. 127 (note events)
    // Velocity 1..127 for a note-on; for the sustain pedal, down (≥ 64) or up.
    int value = 0;
    bool pedalDown() const { return value >= 64; }
    bool operator==(const MidiEvent&) const = default;
};

class MidiStreamParser {
public:
    // One byte in; an event when it completes one.
    std::optional<MidiEvent> Feed(std::uint8_t byte);
    // Forgets running status and any half message (a device went away).
    void Reset();

private:
    std::uint8_t m_Status = 0;  // 0: none (no running status)
    std::uint8_t m_Data[2] = {0, 0};
    int m_Have = 0;
    bool m_InSysEx = false;
};

// Which notes sound, on all channels together. A note sounds from its
// note-on until its note-off, or, when the sustain pedal of its channel is
// down at the note-off, until the pedal comes up. Striking a note again while
// it sounds makes it the latest again.
class SoundingNotes {
public:
    void Apply(const MidiEvent& e);
    // Silence: every key up, every pedal up (a device went away).
    void Clear();
    // The sounding note struck last, or none.
    std::optional<int> Latest() const;
    bool IsSounding(int note) const;
    // Sounding notes, lowest first.
    std::vector<int> Sounding() const;

private:
    struct Voice {
        int channel = 0;
        int note = 0;
        bool keyDown = false;  // false: held by the pedal only
        unsigned long long order = 0;
    };
    std::vector<Voice> m_Voices;  // at most 16 x 128
    bool m_Pedal[16] = {};
    unsigned long long m_Strikes = 0;
};

}  // namespace engine
