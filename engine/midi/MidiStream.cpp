/*
 * Turns a live MIDI byte stream into note and pedal events and keeps the set of notes they leave
 * sounding. The parser is a state machine: a status byte opens a message, data bytes fill it, and
 * the byte that completes it may yield an event. Events given to the note tracker in arrival order
 * create, release or drop voices, one per channel and note, and the queries read that list.
 */
#include "engine/midi/MidiStream.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kControlChange = 0xB0;
constexpr std::uint8_t kSysExStart = 0xF0;
constexpr int kSustainController = 64;

// Data bytes that follow a channel status (0x80 .. 0xEF).
int DataBytesOf(std::uint8_t status) {
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 1;  // program change, channel pressure
        default: return 2;
    }
}

}  // namespace

void MidiStreamParser::Reset() { *this = MidiStreamParser{}; }

std::optional<MidiEvent> MidiStreamParser::Feed(std::uint8_t byte) {
    // Must come before the status test: these bytes also have the top bit set and would otherwise
    // wipe a half-read message and the running status.
    if (byte >= 0xF8) return std::nullopt;  // real-time: passes through any message
    if (byte & 0x80) {
        m_Have = 0;
        m_InSysEx = byte == kSysExStart;
        // System common messages (and the end of a SysEx) cancel running
        // status; their data bytes are then dropped as strays.
        m_Status = byte < 0xF0 ? byte : 0;
        return std::nullopt;
    }
    if (m_InSysEx || m_Status == 0) return std::nullopt;
    m_Data[m_Have++] = byte;
    if (m_Have < DataBytesOf(m_Status)) return std::nullopt;
    // m_Status stays, so 90 3C 64 3E 64 gives note-ons for 60 and then 62 from a single status
    // byte.
    m_Have = 0;  // running status: the next data byte begins the same message again
    const int channel = m_Status & 0x0F;
    switch (m_Status & 0xF0) {
        case kNoteOn:
            if (m_Data[1] > 0) return MidiEvent{MidiEvent::Kind::NoteOn, channel, m_Data[0], m_Data[1]};
            return MidiEvent{MidiEvent::Kind::NoteOff, channel, m_Data[0], 0};
        case kNoteOff: return MidiEvent{MidiEvent::Kind::NoteOff, channel, m_Data[0], 0};
        case kControlChange:
            if (m_Data[0] == kSustainController) return MidiEvent{MidiEvent::Kind::Sustain, channel, 0, m_Data[1]};
            return std::nullopt;
        default: return std::nullopt;
    }
}

void SoundingNotes::Apply(const MidiEvent& e) {
    // Guards the m_Pedal index for every kind of event, the pedal's included.
    if (e.channel < 0 || e.channel > 15) return;
    auto same = [&](const Voice& v) { return v.channel == e.channel && v.note == e.note; };
    switch (e.kind) {
        case MidiEvent::Kind::NoteOn: {
            if (e.note < 0 || e.note > 127) return;
            auto it = std::find_if(m_Voices.begin(), m_Voices.end(), same);
            if (it == m_Voices.end()) it = m_Voices.insert(m_Voices.end(), Voice{e.channel, e.note});
            it->keyDown = true;
            // A restruck note keeps its voice and takes a new, higher number, which is how Latest
            // finds it.
            it->order = ++m_Strikes;
            return;
        }
        case MidiEvent::Kind::NoteOff: {
            auto it = std::find_if(m_Voices.begin(), m_Voices.end(), same);
            if (it == m_Voices.end()) return;
            // With the pedal down the voice stays, marked as released, so that the pedal's release
            // can find and erase it.
            if (m_Pedal[e.channel]) it->keyDown = false;
            else m_Voices.erase(it);
            return;
        }
        case MidiEvent::Kind::Sustain:
            m_Pedal[e.channel] = e.pedalDown();
            if (!m_Pedal[e.channel])
                std::erase_if(m_Voices, [&](const Voice& v) { return v.channel == e.channel && !v.keyDown; });
            return;
    }
}

void SoundingNotes::Clear() { *this = SoundingNotes{}; }

std::optional<int> SoundingNotes::Latest() const {
    const Voice* latest = nullptr;
    for (const Voice& v : m_Voices)
        if (!latest || v.order > latest->order) latest = &v;
    if (!latest) return std::nullopt;
    return latest->note;
}

bool SoundingNotes::IsSounding(int note) const {
    return std::any_of(m_Voices.begin(), m_Voices.end(), [&](const Voice& v) { return v.note == note; });
}

std::vector<int> SoundingNotes::Sounding() const {
    std::vector<int> notes;
    for (const Voice& v : m_Voices) notes.push_back(v.note);
    std::sort(notes.begin(), notes.end());
    // One note held on two channels is two voices but is listed once; unique needs the sort before
    // it.
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

}  // namespace engine
