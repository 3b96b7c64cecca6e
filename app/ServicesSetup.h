#pragma once
// The outside services as engine systems: the settings of services.json, the
// games service and push stand-ins, and (in a window) the HTTP client and the
// URL opener. A headless run gets no HTTP client, so it never reaches the
// network and repeats exactly; the web board is then off.
#include "app/CommandLine.h"
#include "engine/core/Engine.h"

namespace app {

void InstallServices(engine::Engine& engine, const Options& options, bool windowed);

}  // namespace app
