#pragma once
// The race of "SampleScene": the track manager with the track's checkpoints
// in driving order, the repositioner behind "Reset", the finish banner at the
// start gantry, the walls' bounce, and the countdown ("3", "2", "1", "GO!",
// a beep on each) whose "GO!" starts the race.
#include <memory>

#include "engine/core/Scene.h"
#include "game/scenes/PlayerKartBuilder.h"
#include "game/scenes/TrackBuilder.h"

namespace engine {
class AudioClip;
class AudioSource;
class Canvas;
class GameObject;
class Text;
class TimelinePlayer;
}  // namespace engine
namespace KartGame::Track {
class Checkpoint;
class InstantKartRepositioner;
class TrackManager;
}  // namespace KartGame::Track
namespace KartGame::Timeline {
class DirectorTrigger;
}

namespace game {

// Laps of a race before the laps dropdown's stored choice replaces it.
inline constexpr int kSceneLapTotal = 3;

struct RaceObjects {
    KartGame::Track::TrackManager* trackManager = nullptr;
    std::vector<KartGame::Track::Checkpoint*> checkpoints;  // driving order; entry 0 the start/finish line
    KartGame::Track::InstantKartRepositioner* repositioner = nullptr;
    engine::GameObject* finishsign = nullptr;
};

// Adds the race to the track and links the kart's "Reset" trigger to it.
// The laps dropdown is the menu's and is linked by the scene.
RaceObjects BuildRace(engine::Scene& scene, const BuiltTrack& track, PlayerKart& kart);

struct Countdown {
    KartGame::Timeline::DirectorTrigger* trigger = nullptr;
    engine::TimelinePlayer* player = nullptr;
    engine::Canvas* canvas = nullptr;  // an in-race overlay: hidden while the menu is up
    engine::Text* label = nullptr;     // the big centred "3", "2", "1", "GO!"
    engine::AudioSource* beep = nullptr;
    engine::AudioSource* goBeep = nullptr;
};

// Seconds after the trigger: "3" at 0, "2" at 1, "1" at 2, "GO!" and the race at 3.
inline constexpr float kGoSeconds = 3;
// "GO!" stays this long.
inline constexpr float kGoShownSeconds = 1;

// The countdown; its "GO!" event calls trackManager.StartRace().
Countdown BuildCountdown(engine::Scene& scene, KartGame::Track::TrackManager& trackManager);

// A short sine beep with soft ends (mono, `rate` Hz): made here, not read
// from a file. `hz` the pitch, `seconds` its length, `amplitude` 0..1.
std::shared_ptr<engine::AudioClip> MakeBeep(float hz, float seconds, float amplitude, int rate = 48000);

}  // namespace game
