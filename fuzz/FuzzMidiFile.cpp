// Any bytes as a Standard MIDI File, the way --midi-file reads one: a take or
// one error that names the file; a take's messages in time order, each a
// whole channel message, and the take's length at or after its last message.
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/midi/MidiStream.h"
#include "engine/midi/StandardMidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto take = engine::ParseStandardMidiFile(std::span<const std::uint8_t>(data, size), "take.mid");
    if (!take.ok()) {
        if (take.error().rfind("take.mid: ", 0) != 0) __builtin_trap();
        return 0;
    }
    double last = 0;
    engine::MidiStreamParser parser;
    engine::SoundingNotes notes;
    for (const engine::TimedMidiMessage& m : take->messages) {
        if (!std::isfinite(m.seconds) || m.seconds < last) __builtin_trap();
        if (m.size < 2 || m.size > 3 || !(m.bytes[0] & 0x80) || m.bytes[0] >= 0xF0) __builtin_trap();
        last = m.seconds;
        for (std::uint8_t i = 0; i < m.size; ++i)
            if (auto e = parser.Feed(m.bytes[i])) notes.Apply(*e);
    }
    if (take->lengthSeconds < last) __builtin_trap();
    return 0;
}
