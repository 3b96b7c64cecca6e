/*
 * Tells from the text alone what a database argument names, and masks passwords for display. Both
 * KindOf and WithoutPassword rely on AddressScheme: text without a valid scheme counts as a file
 * name and is shown unchanged.
 */
#include "app/scoreboard/DatabaseAddress.h"

#include <algorithm>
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
    if (*scheme == "postgresql" || *scheme == "postgres") return DatabaseKind::Postgres;  // libpq's two names
    return std::nullopt;
}

std::string WithoutPassword(const std::string& db) {
    if (!AddressScheme(db)) return db;
    std::string out = db;
    const std::size_t start = out.find("://") + 3;
    // The search for user information stops at the first "/" or "?", so an "@" in the path is left
    // alone.
    const std::size_t end = std::min(out.find_first_of("/?", start), out.size());
    // The user information ends at the last "@" before the path.
    const std::size_t at = out.rfind('@', end == out.size() ? std::string::npos : end);
    if (at != std::string::npos && at >= start) {
        // "user:pw@host:5432" becomes "user:***@host:5432". In "user@host:5432" the first colon
        // lies after the "@", so the port is kept.
        const std::size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    for (std::size_t at = out.find('?'); at != std::string::npos; at = out.find('&', at + 1)) {
        const std::size_t key = at + 1;
        // After a trailing "?" or "&" the key starts at the end of the text, which compare accepts
        // and reports as no match.
        if (out.compare(key, 9, "password=") != 0) continue;
        const std::size_t value = key + 9;
        out.replace(value, std::min(out.find('&', value), out.size()) - value, "***");
    }
    return out;
}

}  // namespace app::scoreboard
