#include "game/track/RaceStopReport.h"

#include "engine/core/Log.h"

namespace KartGame::Track {

// Without a games service: nothing to report to.
void ReportRaceStop(engine::Component&, const std::string&, int) { engine::Log::Info("Coroutine called."); }

}  // namespace KartGame::Track
