#pragma once
// What a kart game shows while racing, beside the track manager's own time
// read-outs: the lap of the race ("Lap 2 of 3"), the time of the lap being
// driven, the last lap and the best, and a bar for the kart's speed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
namespace KartGame::KartSystems {
class KartMovement;
}
namespace KartGame::Track {
class Racer;
class TrackManager;
}  // namespace KartGame::Track

namespace game {

// Seconds as our own displays write them: "41.27" under a minute,
// "1:02.50" from a minute on (minutes, then seconds and hundredths);
// a negative time (none yet) is "--".
std::string LapClock(float seconds);

class RaceDashboard : public engine::Component {
public:
    const KartGame::Track::TrackManager* manager = nullptr;
    const KartGame::Track::Racer* racer = nullptr;
    const KartGame::KartSystems::KartMovement* kart = nullptr;
    engine::Text* laps = nullptr;      // "Lap 2 of 3" and the lap times under it
    engine::Text* speedBar = nullptr;  // its width follows the speed
    float speedBarWidth = 200;         // reference pixels at top speed

protected:
    void LateUpdate() override;
};

struct BuiltDashboard {
    RaceDashboard* dashboard = nullptr;
    engine::Text* laps = nullptr;
    engine::Text* speedBar = nullptr;
};

// On the race canvas, bottom left, clear of the kart and the microphone line.
BuiltDashboard BuildRaceDashboard(engine::Scene& scene, engine::Canvas& raceCanvas,
                                  const KartGame::Track::TrackManager& manager, const KartGame::Track::Racer& racer,
                                  const KartGame::KartSystems::KartMovement& kart);

}  // namespace game
