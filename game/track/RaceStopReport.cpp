#include "game/track/RaceStopReport.h"

#include "engine/core/Log.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/ServicesSettings.h"

namespace KartGame::Track {

void ReportRaceStop(engine::Component& owner, const std::string& leaderboard, int lapsCompleted) {
    engine::GamesService* games = engine::GamesServiceOf(owner);
    if (games && games->IsSignedIn()) {
        const std::string& board = leaderboard.empty() ? engine::ServicesOf(owner).leaderboard : leaderboard;
        // The completion holds nothing of the scene: it may come after a restart.
        games->ReportScore(static_cast<std::int64_t>(lapsCompleted), board, [](bool success) {
            engine::Log::Info(success ? "Update Score Success" : "Update Score Fail");
        });
    }
    engine::Log::Info("Coroutine called.");
}

}  // namespace KartGame::Track
