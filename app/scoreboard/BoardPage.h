#pragma once
// The board in a browser, for a projector in a classroom or a phone:
//   GET /                   a short page that names no board
//   GET /board/<read code>  the board's places, names and scores
//   GET /board.js, /board.css
// The page is whole without its script (the list is in the HTML); the
// script then reads the same "/pipe/" text the game reads, every refresh
// period, and swaps the rows in one step, so the page never reloads or
// flickers. Names go in as text: escaped in the HTML, textContent in the
// script. The Content-Security-Policy allows only this server's own script
// and style, so a name that got past both still could not run. Only the
// read code is ever in the page.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/scoreboard/HttpFront.h"
#include "app/scoreboard/ScoreboardStore.h"

namespace app::scoreboard {

inline constexpr std::chrono::milliseconds kBoardRefresh{10000};

// "<", ">", "&", '"' and "'" as character references: safe in text and in quoted attributes.
std::string EscapeHtml(std::string_view text);

// The place of each entry of a best-first list: equal scores share one
// ("1, 2, 2, 4"). The script counts the same way.
std::vector<int> Places(const std::vector<ScoreEntry>& entries);

Reply HomePage();
Reply BoardPage(const std::string& readCode, const std::vector<ScoreEntry>& entries, std::chrono::milliseconds refresh);
Reply BoardScript();
Reply BoardStyle();

}  // namespace app::scoreboard
