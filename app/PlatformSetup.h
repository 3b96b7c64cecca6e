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
// with the defaults. A --listen choice is stored there.
engine::Status InstallPlatform(engine::Engine& engine, const Options& options);

// The audio system: the sound card and the default microphone when playing in
// a window; the offline device without a microphone for headless runs (the
// game then says there is no microphone and plays on). A sound card that
// cannot be opened falls back to the offline device.
void InstallAudio(engine::Engine& engine, bool headless);

}  // namespace app
