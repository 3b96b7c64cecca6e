#pragma once
// `notekart scoreboard ...`: a high-score board of one's own for the game.
//   notekart scoreboard new [--db FILE]
//   notekart scoreboard serve [--db FILE] [--bind ADDRESS] [--port N]
#include <cstdio>
#include <string>
#include <vector>

namespace app::scoreboard {

// `args` are the words after "scoreboard". Returns the exit code.
int RunScoreboardCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace app::scoreboard
