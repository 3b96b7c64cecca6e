#pragma once
// Playing in a window: SDL window, GL renderer, ImGui controls, keyboard and
// game controllers. Also `--screenshot`.
#include <optional>

#include "app/CommandLine.h"

namespace app {

// The exit code of a windowed run, or nothing when no window can be opened
// (no display, no GL 3.3): the caller then runs headless. In that case one
// line saying why has been printed.
std::optional<int> RunWindowed(const Options& options);

}  // namespace app
