/*
 * Joins the board's request addresses as plain text, adding no slash after webURL, and chooses
 * whose settings serve them.
 */
#include "game/track/WebBoard.h"

#include "engine/platform/UrlEncoding.h"

namespace KartGame::Track {

std::string AddScoreUrl(const engine::WebBoardSettings& board, const std::string& name, const std::string& score) {
    return board.webURL + board.privateCode + "/add/" + engine::PercentEncodeSegment(name) + "/" +
           engine::PercentEncodeSegment(score);
}

std::string ListUrl(const engine::WebBoardSettings& board) { return board.webURL + board.publicCode + "/pipe/"; }

// The result is a reference, possibly to own itself, so own must outlive its use.
const engine::WebBoardSettings& WebBoardFor(const engine::Component& owner, const engine::WebBoardSettings& own) {
    return own.configured() ? own : engine::ServicesOf(owner).webBoard;
}

}  // namespace KartGame::Track
