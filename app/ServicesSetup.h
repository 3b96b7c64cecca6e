#pragma once
// The outside services as engine systems: the settings of services.json, the
// games service and push stand-ins, and (in a window) the HTTP client and the
// URL opener. A headless run gets no HTTP client, so it never reaches the
// network and repeats exactly; the web board is then off.
#include "app/CommandLine.h"
#include "engine/core/Engine.h"

namespace app {

void InstallServices(engine::Engine& engine, const Options& options, bool windowed);

// Whether the game may set the screen's resolution (go full screen at
// start-up): not with --windowed, and not for a screenshot, whose picture
// must not depend on the monitor.
inline bool GameSetsTheScreen(const Options& options) { return !options.windowed && !options.screenshot; }

}  // namespace app
