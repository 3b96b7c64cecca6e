#include "app/PlatformSetup.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "game/stats/NoteStats.h"
#include "game/ui/AddedPreferenceKeys.h"

namespace app {

engine::Status InstallPlatform(engine::Engine& engine, const Options& options) {
    auto folders = engine::ResolveAppFolders(options.dataDir);
    if (!folders) return engine::Error{folders.error()};
    auto& data = engine.AddSystem<engine::PersistentDataFolder>(folders->data);
    // The log goes beside the records, so a player can send it along with a bug report.
    auto made = data.EnsureExists();
    if (!made) {
        engine::Log::Warning(made.error() + "; settings and records stay in memory for this run");
    } else if (!engine::Log::SetLogFile((folders->data / "notekart.log").string())) {
        engine::Log::Warning("cannot write the log file in " + folders->data.string());
    }
    // A config folder that cannot hold the file: said once, here, rather than at every save.
    std::error_code ec;
    const bool configUnusable = folders->config == folders->data
                                    ? !made.ok()
                                    : std::filesystem::exists(folders->config, ec) &&
                                          !std::filesystem::is_directory(folders->config, ec);
    if (configUnusable) {
        if (folders->config != folders->data)
            engine::Log::Warning("the settings folder " + folders->config.string() +
                                 " is not a folder; settings stay in memory for this run");
        engine.AddSystem<engine::PreferenceStore>();
    } else {
        engine.AddSystem<engine::PreferenceStore>(folders->config / engine::PreferenceStore::kFileName);
    }
    // The note statistics beside the records; the file opens on the writer's
    // thread at the first note, so a folder that cannot hold it costs the
    // start-up nothing and is said once then.
    if (made) engine.AddSystem<KartGame::Stats::NoteStats>(folders->data / KartGame::Stats::kStatsFileName);
    // --listen is the player's choice made before the game starts: kept as if
    // picked on the settings page, which then shows it.
    if (options.listening) {
        auto& store = engine.GetSystem<engine::PreferenceStore>();
        store.SetInt(AddedPreferenceKeys::listening.key, static_cast<int>(*options.listening));
        (void)store.Save();  // a failed save is logged by the store; the choice holds for this run
    }
    return engine::Ok{};
}

void InstallAudio(engine::Engine& engine, bool headless) {
    auto& audio = engine.AddSystem<engine::AudioSystem>(engine, engine::MakeAudioDevice(headless));
    // A headless run has no speakers to hear; the voice's analysis is unchanged.
    audio.SetSpeakersHeard(!headless);
    if (headless)
        audio.microphone().UseNothing();
    else
        audio.microphone().UseCaptureDevice();
}

}  // namespace app
