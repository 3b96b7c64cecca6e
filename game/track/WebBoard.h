#pragma once
// The web high-score board's two requests, built in one place:
//   add a score:   webURL + write code + "/add/" + name + "/" + score
//   read the list: webURL + read code + "/pipe/"
// The name and the score are each one percent-encoded path segment, so no
// name can reach another path of the board.
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/ServicesSettings.h"

namespace KartGame::Track {

std::string AddScoreUrl(const engine::WebBoardSettings& board, const std::string& name, const std::string& score);
std::string ListUrl(const engine::WebBoardSettings& board);

// The component's own settings when it has them, else those of services.json.
const engine::WebBoardSettings& WebBoardFor(const engine::Component& owner, const engine::WebBoardSettings& own);

// The error text of an upload or download while the board is off.
inline constexpr const char* kBoardOff = "the web high-score board is off (see services.json)";

}  // namespace KartGame::Track
