// Any bytes as a web board's list reply, as the game reads it after a
// download: entries or a refusal, never a crash, and never more entries than
// the game keeps, whatever the server sends.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "game/track/HighscoreList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderrEnabled(false);  // every entry is a log line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kKept = 100;
    std::vector<Highscore> list;
    KartGame::Track::ReadHighscoreList(std::string_view(reinterpret_cast<const char*>(data), size), kKept, list);
    if (list.size() > kKept) std::abort();
    for (const Highscore& entry : list)
        if (entry.username.find('\n') != std::string::npos || entry.username.find('|') != std::string::npos) std::abort();
    return 0;
}
