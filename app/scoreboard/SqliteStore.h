#pragma once
// The boards in one SQLite file, right for one machine (a class, a family).
// The journal is WAL with full syncs, so an add is on the disk before it is
// answered. One connection behind a mutex; statements prepared once.
#include <filesystem>
#include <memory>
#include <mutex>

#include "app/scoreboard/ScoreboardStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace app::scoreboard {

class SqliteStore final : public ScoreboardStore {
public:
    static engine::Result<std::unique_ptr<SqliteStore>> Open(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    engine::Result<BoardCodes> CreateBoard() override;
    engine::Result<bool> Add(const std::string& writeCode, const std::string& name, std::int32_t score) override;
    engine::Result<std::optional<std::vector<ScoreEntry>>> List(const std::string& readCode) override;

private:
    SqliteStore() = default;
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

}  // namespace app::scoreboard
