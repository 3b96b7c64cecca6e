/*
 * Keeps the boards in one SQLite file through a single connection and five statements prepared
 * once at opening. Creating a board, adding a score and listing each take the store's mutex for
 * their whole use of the database, because connection and statements are shared by all threads. A
 * code is first looked up to get the board's id, and the scores are then written or read by that
 * id. Reset guards return each statement to a clean state for its next user.
 */
#include "app/scoreboard/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>

#include "engine/platform/SafeFile.h"

namespace app::scoreboard {
namespace {

// Each statement does nothing when its table or index exists, so this runs at every opening. The
// key on (board, name) is what the add statement's ON CONFLICT refers to, and scores_rank follows
// the order in which a list is read.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS boards(
  id INTEGER PRIMARY KEY,
  write_hash BLOB NOT NULL UNIQUE,
  read_code TEXT NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL REFERENCES boards(id),
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  reached INTEGER NOT NULL,
  PRIMARY KEY(board, name));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, score DESC, reached);
)";

// This is wall-clock time, so the order of equal scores follows the system clock, including when
// it is set back.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Resets a statement when the step that used it is over, whatever happens.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        // A statement left in mid-step would refuse new bindings and could keep its read
        // transaction open. Clearing the bindings afterwards keeps one request's values from
        // reaching the next.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// One step of a lookup by code: the board's id, nullopt when there is none,
// or the error of a database that cannot say (a damaged page is not "unknown").
engine::Result<std::optional<std::int64_t>> FoundId(sqlite3* db, sqlite3_stmt* lookup) {
    // One step is enough, since both codes are UNIQUE in the schema. The id and the error text are
    // read here, before the caller's Reset runs.
    const int rc = sqlite3_step(lookup);
    if (rc == SQLITE_ROW) return std::optional<std::int64_t>(sqlite3_column_int64(lookup, 0));
    if (rc == SQLITE_DONE) return std::optional<std::int64_t>();
    return engine::Error{std::string("cannot look the board up: ") + sqlite3_errmsg(db)};
}

}  // namespace

engine::Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const std::filesystem::path& file) {
    // The store exists before the database is opened, so each early return below closes the handle
    // through the destructor. SQLite can hand out a handle even when opening fails, and that one
    // has to be closed too.
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails
    // next and is reported there.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // SQLite opens by name and would block on a FIFO or read a device as pages.
    if (auto regular = engine::CheckRegularOrAbsent(file); !regular) return engine::Error{regular.error()};
    // NOMUTEX turns off SQLite's own locking of the connection, which makes m_Mutex necessary in
    // the methods that use it.
    if (sqlite3_open_v2(file.c_str(), &store->m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return engine::Error{"cannot open " + file.string() + ": " +
                             (store->m_Db ? sqlite3_errmsg(store->m_Db) : "out of memory")};
    // Another process may hold the file, such as `scoreboard new` beside a running server; SQLite
    // then retries for up to 5 seconds before it reports the file as busy.
    sqlite3_busy_timeout(store->m_Db, 5000);
    char* message = nullptr;
    // FULL has each commit in the write-ahead log synced to disk, which makes an add durable once
    // its step returns. Foreign keys are a setting of the connection, so they must be turned on at
    // every opening.
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") +
                              kSchema;
    // SQLite does not read the file when opening it, so a file that is no database is found out
    // here.
    if (sqlite3_exec(store->m_Db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite and is copied before it is freed.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return engine::Error{file.string() + " is not a scoreboard database: " + text};
    }
    // Preparing must follow the schema, because a statement cannot be prepared against a table
    // that does not exist.
    if (auto prepared = store->Prepare(); !prepared) return engine::Error{prepared.error()};
    return store;
}

engine::Status SqliteStore::Prepare() {
    // The WHERE of the add statement keeps the better score: with 900 stored, an 800 changes
    // nothing. Another 900 changes nothing either, so the entry keeps its earlier time and its
    // place among equals.
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_Insert, "INSERT INTO boards(write_hash, read_code, created_ms) VALUES(?1, ?2, ?3)"},
        {&m_FindWrite, "SELECT id FROM boards WHERE write_hash = ?1"},
        {&m_FindRead, "SELECT id FROM boards WHERE read_code = ?1"},
        {&m_Add,
         "INSERT INTO scores(board, name, score, reached) VALUES(?1, ?2, ?3, ?4) "
         "ON CONFLICT(board, name) DO UPDATE SET score = excluded.score, reached = excluded.reached "
         "WHERE excluded.score > scores.score"},
        {&m_List, "SELECT name, score FROM scores WHERE board = ?1 ORDER BY score DESC, reached, name LIMIT ?2"},
    };
    for (auto [slot, sql] : statements)
        if (sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK)
            return engine::Error{std::string("cannot prepare a statement: ") + sqlite3_errmsg(m_Db)};
    return engine::Ok{};
}

SqliteStore::~SqliteStore() {
    // The statements go first, as sqlite3_close refuses to close a connection that still has some.
    // Finalizing a null statement does nothing, so a half-prepared store can be destroyed too.
    for (sqlite3_stmt* s : {m_Insert, m_FindWrite, m_FindRead, m_Add, m_List}) sqlite3_finalize(s);
    sqlite3_close(m_Db);
}

engine::Result<BoardCodes> SqliteStore::CreateBoard() {
    // The codes are drawn before the lock is taken, so other threads do not wait for the random
    // source.
    auto codes = NewBoardCodes();
    if (!codes) return codes;
    std::lock_guard lock(m_Mutex);
    // Declared after the lock and so destroyed before it: the statement is reset while the mutex
    // is still held.
    Reset reset{m_Insert};
    const std::string hash = WriteCodeHash(codes->writeCode);
    // TRANSIENT makes SQLite take its own copy, needed because `hash` is destroyed before the
    // Reset above clears the binding.
    sqlite3_bind_blob(m_Insert, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_Insert, 2, codes->readCode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_Insert, 3, NowMs());
    // A code that is already in use breaks a UNIQUE rule and ends up here as an error; the
    // existing board is left as it was.
    if (sqlite3_step(m_Insert) != SQLITE_DONE)
        return engine::Error{std::string("cannot create the board: ") + sqlite3_errmsg(m_Db)};
    return codes;
}

// Takes no lock itself; the caller must hold m_Mutex, as Add does.
engine::Result<std::optional<std::int64_t>> SqliteStore::BoardByWriteCode(const std::string& writeCode) {
    Reset reset{m_FindWrite};
    const std::string hash = WriteCodeHash(writeCode);
    sqlite3_bind_blob(m_FindWrite, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    return FoundId(m_Db, m_FindWrite);
}

engine::Result<bool> SqliteStore::Add(const std::string& writeCode, const std::string& name, std::int32_t score) {
    // Held over both the lookup and the insert, which use the same connection.
    std::lock_guard lock(m_Mutex);
    auto board = BoardByWriteCode(writeCode);
    if (!board) return engine::Error{board.error()};
    if (!*board) return false;
    Reset reset{m_Add};
    sqlite3_bind_int64(m_Add, 1, **board);
    sqlite3_bind_text(m_Add, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m_Add, 3, score);
    sqlite3_bind_int64(m_Add, 4, NowMs());
    // No transaction is open, so this step commits by itself. It also ends in SQLITE_DONE when the
    // stored score was better and no row changed, so true means the board exists, not that the
    // score was taken.
    if (sqlite3_step(m_Add) != SQLITE_DONE)
        return engine::Error{std::string("cannot store the score: ") + sqlite3_errmsg(m_Db)};
    return true;
}

engine::Result<std::optional<std::vector<ScoreEntry>>> SqliteStore::List(const std::string& readCode) {
    std::lock_guard lock(m_Mutex);
    std::int64_t board = 0;
    {
        // The inner block ends the lookup and resets its statement before the list is read; only
        // the id is carried out.
        Reset reset{m_FindRead};
        sqlite3_bind_text(m_FindRead, 1, readCode.c_str(), -1, SQLITE_TRANSIENT);
        auto found = FoundId(m_Db, m_FindRead);
        if (!found) return engine::Error{found.error()};
        // An unknown code gives an empty optional, while a known board without scores gives an
        // empty vector.
        if (!*found) return std::optional<std::vector<ScoreEntry>>();
        board = **found;
    }
    Reset reset{m_List};
    sqlite3_bind_int64(m_List, 1, board);
    sqlite3_bind_int(m_List, 2, kListLimit);
    std::vector<ScoreEntry> entries;
    int rc = 0;
    while ((rc = sqlite3_step(m_List)) == SQLITE_ROW) {
        // The text pointer is valid only until the next step, so the name is copied now. The text
        // is fetched before its byte count, the order SQLite asks for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_List, 0));
        entries.push_back({std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_List, 0))),
                           sqlite3_column_int(m_List, 1)});
    }
    // The loop also ends on an error; the rows read so far are then dropped, so a damaged file
    // does not pass for a short list.
    if (rc != SQLITE_DONE) return engine::Error{std::string("cannot read the board: ") + sqlite3_errmsg(m_Db)};
    return std::optional<std::vector<ScoreEntry>>(std::move(entries));
}

}  // namespace app::scoreboard
