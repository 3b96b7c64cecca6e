#include "app/PlatformSetup.h"

#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"

namespace app {

engine::Status InstallPlatform(engine::Engine& engine, const Options& options) {
    auto folders = engine::ResolveAppFolders(options.dataDir);
    if (!folders) return engine::Error{folders.error()};
    engine.AddSystem<engine::PersistentDataFolder>(folders->data);
    engine.AddSystem<engine::PreferenceStore>(folders->config / engine::PreferenceStore::kFileName);
    return engine::Ok{};
}

}  // namespace app
