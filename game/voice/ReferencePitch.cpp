#include "game/voice/ReferencePitch.h"

#include <climits>

#include "engine/core/ParseNumber.h"

namespace KartGame::KartSystems {

std::optional<int> ReadReferencePitch(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    std::string t = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (t.front() == '+') t.erase(0, 1);
    // The game keeps the reference as an offset from 440 Hz.
    return engine::ParseInRange(t, INT_MIN + 440, INT_MAX);
}

}  // namespace KartGame::KartSystems
