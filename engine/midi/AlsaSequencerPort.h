#pragma once
// The MIDI keyboards of a Linux desktop through the ALSA sequencer, read
// without blocking once a frame on the main thread. One input port of ours
// is connected from every readable port of every other client, and from the
// system's announce port, so a keyboard plugged in while the game runs is
// connected as it appears (and forgotten as it goes).
//
// The ALSA sequencer API is used directly rather than through RtMidi: RtMidi
// opens one source per instance and reports no port appearing or going, so
// listening to every keyboard, hot-plugged ones included, would mean the
// sequencer's announce port anyway, beside one RtMidi object per source.
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/midi/MidiInput.h"

namespace engine {

// The sequencer's device node; the sequencer is only asked for when it exists.
inline constexpr const char* kAlsaSequencerDevice = "/dev/snd/seq";

// The sequencer, or why there is none ("no MIDI system: /dev/snd/seq is missing").
Result<std::unique_ptr<IMidiPort>> OpenAlsaSequencer(const std::string& device = kAlsaSequencerDevice);

// The sequencer, or, with one log line saying why, a port that has nothing
// and says "no MIDI system": the game goes on without MIDI.
std::unique_ptr<IMidiPort> OpenMidiSystem(const std::string& device = kAlsaSequencerDevice);

}  // namespace engine
