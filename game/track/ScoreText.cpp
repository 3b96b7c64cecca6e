/*
 * Formats numbers with a chosen decimal separator and rewrites control bytes in remote names as
 * visible hex.
 */
#include "game/track/ScoreText.h"

#include <cstdio>

#include "game/track/TimeFormat.h"

namespace KartGame::Track {

std::string GeneralText(float value, char decimalPoint) {
    char buffer[48];
    // snprintf follows the C locale, which the game never changes: the separator is always "." here.
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    std::string text(buffer);
    for (char& c : text)
        if (c == '.') c = decimalPoint;
    return text;
}

std::string GeneralText(float value) { return GeneralText(value, UserDecimalSeparator()); }

std::string EscapeForLog(std::string_view remote) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(remote.size());
    for (char ch : remote) {
        // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative, pass the <
        // 0x20 test and index kHex out of bounds.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // High four bits first: a line feed, 0x0A, gives "0" then "A".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace KartGame::Track
