#pragma once
// What `--db` names: a SQLite file, or a database server by its address
// ("postgresql://host/db"). Anything of the form "scheme://..." is an
// address, never a file name: a mistyped or unsupported scheme must not
// quietly become an SQLite file in a folder named "postgresql:".
#include <optional>
#include <string>

namespace app::scoreboard {

enum class DatabaseKind { SqliteFile, Postgres };

// The scheme of "scheme://...", lower-cased; nullopt when the text is not of that form.
std::optional<std::string> AddressScheme(const std::string& text);

// Nullopt for an address whose scheme no store here speaks.
std::optional<DatabaseKind> KindOf(const std::string& db);

// The address as it may be shown or logged: a password in it (after the
// user name, or a "password=" parameter) becomes "***".
std::string WithoutPassword(const std::string& db);

}  // namespace app::scoreboard
