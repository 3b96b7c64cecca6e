#pragma once
// A small door to SQLite for the game's own databases, so that game code
// never includes sqlite3.h: one connection, statements with parameters only
// (no text ever becomes SQL), and the set-up every file of ours wants (WAL,
// a busy timeout, a schema version in `user_version` and our mark in
// `application_id`). Not thread-safe: one thread uses a connection.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    ~SqliteStatement();

    // Parameters are numbered from 1, as in the SQL's ?1, ?2.
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::optional<double> value);
    // True with a row to read, false when done; an error (a busy file past the
    // timeout, a damaged page, a full disk) otherwise.
    Result<bool> Step();
    // Runs to the end, for statements that return no rows.
    Status Run();
    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    // Ready to run again with new parameters.
    void Reset();

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_Db(db), m_Stmt(stmt) {}
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Stmt = nullptr;
};

// What a file at the path turned out to be when it was opened.
enum class SqliteFileState {
    Ours,     // created now, or carrying our application id
    Foreign,  // an SQLite file of another program (another id, or tables without ours)
    Damaged,  // not a database, or one whose pages do not check out
};

class SqliteDatabase {
public:
    struct Options {
        std::int32_t applicationId = 0;  // our mark in the file's header
        int busyTimeoutMs = 5000;        // how long a statement waits for another process's lock
        bool readOnly = false;           // never creates or changes the file
    };
    // Opens (or creates) the file. Refuses a path that is not a regular file
    // (SQLite would block on a FIFO or read a device as pages). The returned
    // state says whether the content is ours; the caller decides what to do
    // with a foreign or damaged one (see SetAside).
    struct Opened {
        std::unique_ptr<SqliteDatabase> db;
        SqliteFileState state = SqliteFileState::Ours;
        std::string why;  // for a foreign or damaged file: what was seen
    };
    static Result<Opened> Open(const std::filesystem::path& file, const Options& options);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL that we wrote (schema steps, pragmas); never text from outside.
    Status Exec(const char* sql);
    Result<SqliteStatement> Prepare(std::string_view sql);
    Result<int> UserVersion();
    Status SetUserVersion(int version);
    // Marks a file we just created as ours.
    Status SetApplicationId(std::int32_t id);

private:
    SqliteDatabase() = default;
    sqlite3* m_Db = nullptr;
};

// Moves a damaged or foreign database (and its -wal and -shm files, which
// belong to it) out of the way as "<file>.corrupt" (".corrupt-2", ... so no
// earlier copy is overwritten). Returns the new name.
Result<std::filesystem::path> SetAsideDatabase(const std::filesystem::path& file);

}  // namespace engine
