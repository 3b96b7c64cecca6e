/*
 * Registers the outside services on the engine in a fixed order, from default settings unless the
 * app folders resolve and the services settings are loaded from there.
 */
#include "app/ServicesSetup.h"

#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/Folders.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/PushService.h"
#include "engine/platform/ServicesSettings.h"
#include "engine/platform/UrlOpener.h"

namespace app {

void InstallServices(engine::Engine& engine, const Options& options, bool windowed) {
    engine::ServicesSettings settings;
    if (auto folders = engine::ResolveAppFolders(options.dataDir)) settings = engine::LoadServicesSettings(folders->config);
    // Read before the next line moves settings away; the push service further down still needs the
    // flag.
    const bool grant = settings.grantNotifications;
    engine.AddSystem<engine::ServicesConfig>(std::move(settings));
    engine.AddSystem<engine::DesktopGamesService>();
    engine.AddSystem<engine::DesktopPushService>(grant);
    if (windowed) {
        engine.AddSystem<engine::CurlHttpClient>();
        engine.AddSystem<engine::SdlUrlOpener>();
    }
}

}  // namespace app
