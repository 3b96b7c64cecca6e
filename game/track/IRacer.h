#pragma once
// A kart in the race: its laps and times, and the control switches of its
// movement (so the track manager can hold a kart through its racer alone).
#include <string>
#include <vector>

#include "game/kart/IControllable.h"

namespace KartGame::Track {

class IRacer : public KartSystems::IControllable {
public:
    virtual void PauseTimer() = 0;
    virtual void UnpauseTimer() = 0;
    // Closes the lap being driven (if any) and begins the next one.
    virtual void HitStartFinishLine() = 0;
    // 0 before the first crossing of the start/finish line.
    virtual int GetCurrentLap() const = 0;
    // The racer's own list of finished lap durations (seconds), in lap order.
    virtual const std::vector<float>& GetLapTimes() const = 0;
    // Seconds so far on the lap being driven.
    virtual float GetLapTime() const = 0;
    // GetLapTime() plus every finished lap.
    virtual float GetRaceTime() const = 0;
    // The name of the racer's scene object.
    virtual std::string GetName() const = 0;
};

}  // namespace KartGame::Track
