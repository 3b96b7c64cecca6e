/*
 * Sends one score as a single GET, without a retry, and reports the outcome only in the log.
 */
#include "game/track/WebBoardUpload.h"

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "game/track/WebBoard.h"

namespace KartGame::Track {

engine::Routine UploadNewHighscore(engine::Component& owner, engine::WebBoardSettings board, std::string username,
                                   int score) {
    // This may refer to board, which is taken by value and so lives in the coroutine's frame: the
    // reference stays valid across the co_await.
    const engine::WebBoardSettings& use = WebBoardFor(owner, board);
    engine::HttpClient* http = engine::HttpOf(owner);
    if (!use.configured() || !http) {
        engine::Log::Info(std::string("Error uploading: ") + kBoardOff);
        co_return;
    }
    const engine::HttpReply reply = co_await http->Get(AddScoreUrl(use, username, std::to_string(score)));
    if (reply.ok()) {
        engine::Log::Info("Upload Successful");
        engine::Log::Info("Coroutine success.");
    } else {
        engine::Log::Info("Error uploading: " + reply.error);
    }
}

}  // namespace KartGame::Track
