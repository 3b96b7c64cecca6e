#pragma once
// The high-score boards of `notekart scoreboard`, kept in a database: an
// SQLite file (SqliteStore.h) or a PostgreSQL server (PostgresStore.h), with
// the same rules. Each board has a write code (secret: only its SHA-256 is
// stored) and a read code. A board keeps one entry per name, its best score.
// Statements take parameters; no text from a request ever becomes SQL. An
// add is durable before it is answered. Safe to use from several threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app::scoreboard {

struct BoardCodes {
    std::string writeCode;  // 44 characters of A-Z a-z 0-9 _
    std::string readCode;   // 24 hexadecimal digits
};

struct ScoreEntry {
    std::string name;
    std::int32_t score = 0;
};

// Most entries a list gives, best first.
inline constexpr int kListLimit = 100;

class ScoreboardStore {
public:
    // An SQLite file, made when absent.
    static engine::Result<std::unique_ptr<ScoreboardStore>> Open(const std::filesystem::path& file);
    // What `--db` names: a "postgresql://" address, or else a file.
    // `connections`: most connections held at once to a database server.
    static engine::Result<std::unique_ptr<ScoreboardStore>> OpenNamed(const std::string& db, int connections);

    virtual ~ScoreboardStore() = default;

    // A new board with fresh codes from the system's secure random source.
    virtual engine::Result<BoardCodes> CreateBoard() = 0;
    // False when no board has this write code. A name already on the board
    // keeps the better of its two scores. A database that cannot be read is
    // an error here, never "no such board".
    virtual engine::Result<bool> Add(const std::string& writeCode, const std::string& name, std::int32_t score) = 0;
    // Nullopt when no board has this read code. Best score first; equal
    // scores in the order they were reached.
    virtual engine::Result<std::optional<std::vector<ScoreEntry>>> List(const std::string& readCode) = 0;
};

// The codes' own forms, for the server's routing.
bool IsWriteCodeForm(const std::string& text);
bool IsReadCodeForm(const std::string& text);

// Fresh codes from getrandom.
engine::Result<BoardCodes> NewBoardCodes();
// What a store keeps of a write code: its SHA-256, 32 bytes.
std::string WriteCodeHash(const std::string& writeCode);

}  // namespace app::scoreboard
