#pragma once
// The one place that puts the game together on an engine: which systems a
// run gets and in what order. The engine calls its systems' hooks in the
// order they were added, so this order is part of how a frame runs; every
// kind of run (the headless frames, the headless race, the window, the
// screenshot) takes it from here.
#include "app/CommandLine.h"
#include "app/RaceInstruments.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace engine {
class SdlInputBackend;
namespace render {
class Renderer;
class Window;
}  // namespace render
}  // namespace engine

namespace app {

struct GameAssembly {
    RaceInstruments instruments;
    // In a window only: the renderer (for the screenshot's pixels) and the
    // keyboard and pads, which the window's events must reach.
    engine::render::Renderer* renderer = nullptr;
    engine::SdlInputBackend* keys = nullptr;
};

// Installs every system of a run in `window`, or of a headless run when it is
// null, and registers the scenes; no scene is loaded yet. An error when no
// data folder can be found, the recording cannot be read or the trace cannot
// be written.
engine::Result<GameAssembly> AssembleGame(engine::Engine& engine, const Options& options,
                                          engine::render::Window* window = nullptr);

}  // namespace app
