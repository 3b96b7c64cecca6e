#pragma once
// The engine systems that tie the game to this machine's file system: the
// persistent data folder and the preference store, where the command line says.
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace app {

// Resolves the folders (--data-dir, else the XDG folders), loads the preference
// store and installs both as engine systems. Fails only when no folder can be
// found at all; a corrupt or unreadable store is reported and the game starts
// with the defaults.
engine::Status InstallPlatform(engine::Engine& engine, const Options& options);

}  // namespace app
