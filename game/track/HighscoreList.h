#pragma once
// The web board's list reply, "name|score" lines, read into entries: the
// parser behind Highscores::FormatHighscores, apart so that it can be fuzzed.
#include <cstddef>
#include <string_view>
#include <vector>

#include "game/track/Highscore.h"

namespace KartGame::Track {

// Reads at most `maxEntries` entries into `list` (cleared first) and logs each
// one; what follows them is not read. False at the first line that is not
// name|score, with one warning: `list` then holds the entries before it.
bool ReadHighscoreList(std::string_view textStream, std::size_t maxEntries, std::vector<Highscore>& list);

}  // namespace KartGame::Track
