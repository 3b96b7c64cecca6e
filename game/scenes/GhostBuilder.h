#pragma once
// The ghost in "SampleScene": a see-through outline of the player's kart
// (meshes only: no body, no collider, no sound) driven by a GhostRace on the
// player's kart and racer, the best lap kept beside the track's records, and
// the split times under the race times, green when ahead, red when behind,
// for two seconds.
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"
#include "game/ghost/GhostRace.h"
#include "game/scenes/PlayerKartBuilder.h"

namespace KartGame::Track {
class TrackManager;
}

namespace game {

struct BuiltGhost {
    GhostRace* race = nullptr;
    engine::GameObject* ghost = nullptr;  // the see-through kart
    engine::Text* split = nullptr;        // on `canvas`: "-0.42" / "+1.05"
};

// How long a split stays up, s of game time.
inline constexpr float kSplitShownSeconds = 2;
// Drawn over everything, half see-through.
inline constexpr float kGhostOpacity = 0.45f;

BuiltGhost BuildGhost(engine::Scene& scene, const PlayerKart& kart, KartGame::Track::TrackManager& manager,
                      engine::Canvas& canvas);

// The settings page's "Race against the ghost" toggle, kept under AddedPreferenceKeys::ghost.
engine::Toggle& AddGhostSetting(engine::Scene& scene, engine::GameObject& page, const engine::UiLayout& layout);

// The text of a split: a sign, then the time as the race times show it ("+1.05", "-0.40", "0.00").
std::string SplitText(float seconds);

}  // namespace game
