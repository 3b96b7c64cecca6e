#pragma once
// Where a race stands, read from the scene's track and racer: what a run
// without a person prints and decides its exit by.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/play/RaceParts.h"

namespace game {

struct RaceStatus {
    bool running = false;   // the karts have control
    bool finished = false;  // every racer has driven the laps
    int lapTotal = 0;       // laps of this race; 0 when the scene has no track
    int lap = 0;            // the player's current lap (0 before the first crossing)
    std::vector<float> lapTimes;  // the player's finished laps, s
    float raceTime = 0;           // s so far
    // s; nothing when the slot holds no time.
    std::optional<float> bestLap, bestRace, bestLapEver, bestRaceEver;
    // The index of the checkpoint the player must cross next.
    std::optional<int> nextCheckpoint;
    // Why a record of this race could not be saved (kept in memory only).
    std::optional<std::string> recordNotSaved;
};

RaceStatus ReadRaceStatus(const engine::Scene& scene, const RaceParts& parts);

}  // namespace game
