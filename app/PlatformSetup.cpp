#include "app/PlatformSetup.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ui/AddedPreferenceKeys.h"

namespace app {

engine::Status InstallPlatform(engine::Engine& engine, const Options& options) {
    auto folders = engine::ResolveAppFolders(options.dataDir);
    if (!folders) return engine::Error{folders.error()};
    auto& data = engine.AddSystem<engine::PersistentDataFolder>(folders->data);
    // The log goes beside the records, so a player can send it along with a bug report.
    if (data.EnsureExists() && !engine::Log::SetLogFile((folders->data / "notekart.log").string()))
        engine::Log::Warning("cannot write the log file in " + folders->data.string());
    auto& store = engine.AddSystem<engine::PreferenceStore>(folders->config / engine::PreferenceStore::kFileName);
    // --listen is the player's choice made before the game starts: kept as if
    // picked on the settings page, which then shows it.
    if (options.listening) {
        store.SetInt(AddedPreferenceKeys::listening.key, static_cast<int>(*options.listening));
        (void)store.Save();  // a failed save is logged by the store; the choice holds for this run
    }
    return engine::Ok{};
}

void InstallAudio(engine::Engine& engine, bool headless) {
    auto& audio = engine.AddSystem<engine::AudioSystem>(engine, engine::MakeAudioDevice(headless));
    if (headless)
        audio.microphone().UseNothing();
    else
        audio.microphone().UseCaptureDevice();
}

}  // namespace app
