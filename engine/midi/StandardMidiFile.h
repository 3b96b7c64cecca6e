#pragma once
// Standard MIDI Files (format 0 and 1) as timed channel messages.
//
// The reader treats the file as hostile: the whole file is bounded before it
// is read, every chunk length is checked against what is left, a variable
// length number is at most four bytes, and the first malformed byte ends the
// reading with one error that says where ("take.mid: track 2: running status
// with no status before it at byte 14"), and nothing of the file is played.
// Unknown chunks are skipped (the format allows them), and so are the meta
// and system-exclusive events this game has no use for; tempo changes, from
// any track, apply to every track from their tick on, as the format says.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct TimedMidiMessage {
    double seconds = 0;  // from the start of the file
    // A whole channel message with its status byte (running status resolved):
    // two or three bytes, `size` of them used.
    std::array<std::uint8_t, 3> bytes{};
    std::uint8_t size = 0;
};

struct MidiTake {
    // In time order; messages at the same moment keep the order of their
    // tracks, then of the track.
    std::vector<TimedMidiMessage> messages;
    // The time of the last event of any track (its end-of-track), s.
    double lengthSeconds = 0;
};

// Larger files are refused before anything is read: an hour of dense playing
// is well under 1 MiB.
inline constexpr std::size_t kMaxMidiFileBytes = 16u << 20;

// `name` only names the file in errors.
Result<MidiTake> ParseStandardMidiFile(std::span<const std::uint8_t> bytes, const std::string& name);
// Only a regular file, opened without blocking.
Result<MidiTake> ReadStandardMidiFile(const std::string& path);

}  // namespace engine
