/*
 * Reads a typed period by bringing the text into the form std::from_chars accepts, then parsing it
 * without regard to locale.
 */
#include "game/voice/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace KartGame::KartSystems {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ParsePeriod(const std::string& text, float& out) {
    std::string t = Trimmed(text);
    // "1,2.5" or two commas stay as they are, so the parse stops at the comma and fails.
    if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string::npos)
        std::replace(t.begin(), t.end(), ',', '.');
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    if (t.empty()) return false;
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing text such as "2.5s" leaves end short; out keeps its old value on failure.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace KartGame::KartSystems
