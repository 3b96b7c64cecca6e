#include "game/play/RaceStatus.h"

namespace game {

RaceStatus ReadRaceStatus(const engine::Scene&, const RaceParts& parts) {
    RaceStatus s;
    if (parts.racer) {
        s.running = parts.racer->IsControlled();
        s.lap = parts.racer->GetCurrentLap();
        s.lapTimes = parts.racer->GetLapTimes();
        s.raceTime = parts.racer->GetRaceTime();
    }
    return s;
}

}  // namespace game
