#pragma once
// The high-score boards of `notekart scoreboard`, in one SQLite file. Each
// board has a write code (secret: only its SHA-256 is stored) and a read code.
// A board keeps one entry per name, its best score. Statements are prepared
// once with parameters; no text from a request ever becomes SQL. The journal
// is WAL with full syncs, so an add is on the disk before it is answered.
// Safe to use from several threads (one connection behind a mutex).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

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
    static engine::Result<std::unique_ptr<ScoreboardStore>> Open(const std::filesystem::path& file);
    ~ScoreboardStore();
    ScoreboardStore(const ScoreboardStore&) = delete;
    ScoreboardStore& operator=(const ScoreboardStore&) = delete;

    // A new board with fresh codes from the system's secure random source.
    engine::Result<BoardCodes> CreateBoard();
    // False when no board has this write code. A name already on the board
    // keeps the better of its two scores. A database that cannot be read is
    // an error here, never "no such board".
    engine::Result<bool> Add(const std::string& writeCode, const std::string& name, std::int32_t score);
    // Nullopt when no board has this read code. Best score first; equal
    // scores in the order they were reached.
    engine::Result<std::optional<std::vector<ScoreEntry>>> List(const std::string& readCode);

private:
    ScoreboardStore() = default;
    engine::Status Prepare();
    // Nullopt when no board has it; an error when the file cannot say (damaged pages).
    engine::Result<std::optional<std::int64_t>> BoardByWriteCode(const std::string& writeCode);

    std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Insert = nullptr;
    sqlite3_stmt* m_FindWrite = nullptr;
    sqlite3_stmt* m_FindRead = nullptr;
    sqlite3_stmt* m_Add = nullptr;
    sqlite3_stmt* m_List = nullptr;
};

// The codes' own forms, for the server's routing.
bool IsWriteCodeForm(const std::string& text);
bool IsReadCodeForm(const std::string& text);

}  // namespace app::scoreboard
