#pragma once
// The menu's choice of track: a dropdown of the tracks in assets/tracks/,
// kept under AddedPreferenceKeys::track. A track is built with the scene, so
// choosing another one stores it and builds the scene afresh (a new race on
// the new track, the menu up as at the start).
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

namespace game {

// Adds the dropdown to `page` at `layout`; its value shows the track the scene was built with.
engine::Dropdown& AddTrackChoice(engine::Scene& scene, engine::GameObject& page, const engine::UiLayout& layout);

}  // namespace game
