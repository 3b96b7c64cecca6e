#include "app/RaceInstruments.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureSource.h"

namespace app {

engine::Status RaceInstruments::Finish() {
    if (!trace) return engine::Ok{};
    engine::Status closed = trace->Close();
    return closed;
}

engine::Result<RaceInstruments> InstallRaceInstruments(engine::Engine& engine, const Options& options) {
    const RaceOptions& race = options.race;
    RaceInstruments out;
    if (race.trace) {
        auto file = game::TraceFile::Open(*race.trace);
        if (!file) return engine::Error{file.error()};
        out.trace = std::move(file.value());
    }
    auto* audio = engine.FindSystem<engine::AudioSystem>();
    if (race.micFile) {
        // Game time: the recording lines up with the race, and a paused game hears silence.
        auto recording = engine::WavCapture::Open(*race.micFile, engine::WavCapture::Clock::Game, /*loop=*/false);
        if (!recording) return engine::Error{recording.error()};
        out.recording = recording.value();
        if (audio) audio->microphone().UseCaptureSource(out.recording);
    }
    if (race.midiFile) {
        // The whole file is read and checked before the race: a bad take is
        // one error and exit 1, and nothing of it is played.
        auto take = engine::ReadStandardMidiFile(*race.midiFile);
        if (!take) return engine::Error{take.error()};
        auto port = std::make_unique<engine::MidiFilePort>(std::move(take.value()), *race.midiFile);
        out.midiTake = port.get();
        engine.AddSystem<engine::MidiInput>(engine, std::move(port));
    }
    if (race.singer || race.demo) {
        // The seed that makes the drills repeat makes the breath repeat too.
        out.singer = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Voice(), options.seed.value_or(1));
        KartGame::KartSystems::SingerSettings singing = race.singing;
        singing.audible = race.demo;
        engine.AddSystem<KartGame::KartSystems::SingerSetup>(out.singer, singing);
        if (audio) audio->microphone().UseCaptureSource(out.singer);
    }
    std::optional<game::RaceChoices> autostart;
    if (race.demo) autostart = race.choices;
    out.attachments = &engine.AddSystem<game::SceneAttachments>(engine, out.trace.get(), autostart);
    return out;
}

}  // namespace app
