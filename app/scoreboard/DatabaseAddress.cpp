#include "app/scoreboard/DatabaseAddress.h"

#include <cctype>

namespace app::scoreboard {

std::optional<std::string> AddressScheme(const std::string& text) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then "://".
    const std::size_t end = text.find("://");
    if (end == std::string::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::optional<DatabaseKind> KindOf(const std::string& db) {
    const auto scheme = AddressScheme(db);
    if (!scheme) return DatabaseKind::SqliteFile;
    return std::nullopt;
}

}  // namespace app::scoreboard
