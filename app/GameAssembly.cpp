#include "app/GameAssembly.h"

#include "app/PlatformSetup.h"
#include "app/ServicesSetup.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/midi/AlsaSequencerPort.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowScreen.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/TrackCatalogue.h"
#include "game/ui/Preferences.h"
#include "game/voice/NoteInputs.h"

namespace app {

engine::Result<GameAssembly> AssembleGame(engine::Engine& engine, const Options& options,
                                          engine::render::Window* window) {
    GameAssembly out;
    const bool headless = window == nullptr;
    // A headless run never reads the clock: the same seed gives the same run.
    if (headless) engine.random().UseSeed(options.seed.value_or(1));
    else if (options.seed) engine.random().UseSeed(*options.seed);

    // Every frame begins with the systems' BeginFrame in this order: the
    // renderer polls the window's events, then Input reports what they did
    // to the buttons, so a key pressed before the frame counts in it.
    if (window) out.renderer = &engine.AddSystem<engine::render::Renderer>(*window);
    if (window) {
        auto backend = std::make_unique<engine::SdlInputBackend>();
        out.keys = backend.get();
        engine.AddSystem<engine::Input>(std::move(backend));
    } else {
        // Nobody at the controls: every button stays up.
        engine.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
    }
    // Played notes, after Input: the piano's keys of this frame count in it.
    engine.AddSystem<KartGame::KartSystems::NoteInputs>(engine);
    // Drawn after the renderer: the UI paints over the 3D picture.
    if (window) engine.AddSystem<engine::render::UiRenderer>(*window);

    // The data folder and the stored settings before everything that may
    // read them or log: from here on the log file keeps every line.
    if (auto platform = InstallPlatform(engine, options); !platform) return engine::Error{platform.error()};
    if (options.race.track) {
        auto track = game::FindTrack(*options.race.track, game::ListTracks());
        if (!track) return engine::Error{"--track: " + track.error()};
        // Chosen as in the menu, so the scene the game loads is built on it.
        Preferences(engine.GetSystem<engine::PreferenceStore>()).Set(AddedPreferenceKeys::track, track->fileName);
    }
    InstallServices(engine, options, /*windowed=*/!headless);
    // A screenshot plays no sound: its frames come at once, not in real time.
    InstallAudio(engine, /*headless=*/headless || options.screenshot.has_value());
    // After the audio system, whose microphone they replace (--singer,
    // --mic-file), and before the first scene, which they attach to.
    auto instruments = InstallRaceInstruments(engine, options);
    if (!instruments) return engine::Error{instruments.error()};
    out.instruments = std::move(instruments.value());
    // A player's MIDI keyboards, unless a --midi-file plays instead; a
    // headless run or a screenshot has no player, so no keyboard (and, like
    // the sound card, no device is opened for them).
    if (window && !options.screenshot && !engine.FindSystem<engine::MidiInput>())
        engine.AddSystem<engine::MidiInput>(engine, engine::OpenMidiSystem());
    if (window && GameSetsTheScreen(options)) engine.AddSystem<engine::render::WindowScreen>(*window);

    game::RegisterScenes(engine);
    return out;
}

}  // namespace app
