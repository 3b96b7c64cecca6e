#pragma once
// `notekart scoreboard ...`: a high-score board of one's own for the game.
//   notekart scoreboard new [--db FILE]
//   notekart scoreboard serve [--db FILE] [--bind ADDRESS] [--port N] [--board-refresh S]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionTable.h"

namespace app::scoreboard {

struct Args {
    std::string verb;  // "new" or "serve"
    std::optional<std::string> db;
    std::string bind = "127.0.0.1";
    int port = 8787;  // 0: any free one
    int boardRefreshSeconds = 10;
};

// The options of each verb, one row each: their parsing, the usage line and
// the lines of notekart --help.
const OptionTable<Args>& NewOptions();
const OptionTable<Args>& ServeOptions();
// The lines of notekart --help for the two verbs and their options.
std::string UsageLines();

// `args` are the words after "scoreboard". Returns the exit code.
int RunScoreboardCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace app::scoreboard
