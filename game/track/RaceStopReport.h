#pragma once
// What the race stop tells the games service, once the finished-race count
// has gone up.
#include <string>

#include "engine/core/Component.h"

namespace KartGame::Track {

// When the player is signed in, reports `lapsCompleted` (the finished-race
// count) to `leaderboard` (empty: the one of services.json) and later logs
// "Update Score Success" or "Update Score Fail"; the race does not wait for
// it. Then logs "Coroutine called.".
void ReportRaceStop(engine::Component& owner, const std::string& leaderboard, int lapsCompleted);

}  // namespace KartGame::Track
