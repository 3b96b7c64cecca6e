#include "game/voice/ReferencePitch.h"

#include <climits>

#include "engine/core/ParseNumber.h"
#include "game/voice/FieldText.h"

namespace KartGame::KartSystems {

std::optional<int> ReadReferencePitch(const std::string& text) {
    std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    if (t.front() == '+') t.erase(0, 1);
    // The game keeps the reference as an offset from 440 Hz.
    return engine::ParseInRange(t, INT_MIN + 440, INT_MAX);
}

}  // namespace KartGame::KartSystems
