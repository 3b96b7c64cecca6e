#pragma once
// What a run adds to the engine for the singer, a recording as the
// microphone and the trace, as the command line asks: installed after the
// audio system and before the first scene loads, by the windowed and the
// headless runs alike (AssembleGame).
#include <memory>

#include "app/CommandLine.h"
#include "engine/audio/Singer.h"
#include "engine/core/Engine.h"
#include "engine/midi/MidiInput.h"
#include "game/play/SceneAttachments.h"
#include "game/trace/TraceRecorder.h"

namespace app {

struct RaceInstruments {
    std::unique_ptr<game::TraceFile> trace;       // --trace
    std::shared_ptr<engine::SynthSinger> singer;  // --singer, --demo
    std::shared_ptr<engine::WavCapture> recording;  // --mic-file
    engine::MidiFilePort* midiTake = nullptr;       // --midi-file; owned by the engine's MidiInput
    game::SceneAttachments* attachments = nullptr;

    // Closes the trace: the first failure of any of its writes.
    engine::Status Finish();
};

// An error when the recording cannot be read or the trace cannot be written.
engine::Result<RaceInstruments> InstallRaceInstruments(engine::Engine& engine, const Options& options);

}  // namespace app
