#pragma once
// What happens outside the race when it stops, after the finished race has
// been counted: the count goes to the games service's leaderboard.
#include <string>

#include "engine/core/Component.h"

namespace KartGame::Track {

// `owner` is the track manager (routines and completions belong to it);
// `lapsCompleted` is the new finished-race count, already stored and saved.
void ReportRaceStop(engine::Component& owner, const std::string& leaderboard, int lapsCompleted);

}  // namespace KartGame::Track
