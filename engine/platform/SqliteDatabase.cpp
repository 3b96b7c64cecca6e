#include "engine/platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/platform/SafeFile.h"

namespace engine {

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_Db(std::exchange(other.m_Db, nullptr)), m_Stmt(std::exchange(other.m_Stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_Stmt);
        m_Db = std::exchange(other.m_Db, nullptr);
        m_Stmt = std::exchange(other.m_Stmt, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_Stmt); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_Stmt, index, value);
    return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, double value) {
    sqlite3_bind_double(m_Stmt, index, value);
    return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(m_Stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, std::optional<double> value) {
    if (value) sqlite3_bind_double(m_Stmt, index, *value);
    else sqlite3_bind_null(m_Stmt, index);
    return *this;
}

Result<bool> SqliteStatement::Step() {
    const int rc = sqlite3_step(m_Stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Error{sqlite3_errmsg(m_Db)};
}

Status SqliteStatement::Run() {
    for (;;) {
        auto row = Step();
        if (!row) {
            Reset();
            return Error{row.error()};
        }
        if (!*row) break;
    }
    Reset();
    return Ok{};
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(m_Stmt, column); }
double SqliteStatement::Double(int column) const { return sqlite3_column_double(m_Stmt, column); }
std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(m_Stmt, column);
    const int n = sqlite3_column_bytes(m_Stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n)) : std::string();
}
bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(m_Stmt, column) == SQLITE_NULL; }

void SqliteStatement::Reset() {
    sqlite3_reset(m_Stmt);
    sqlite3_clear_bindings(m_Stmt);
}

namespace {

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

Result<SqliteDatabase::Opened> SqliteDatabase::Open(const std::filesystem::path& file, const Options& options) {
    if (auto regular = CheckRegularOrAbsent(file); !regular) return Error{regular.error()};
    Opened out;
    out.db.reset(new SqliteDatabase());
    sqlite3*& db = out.db->m_Db;
    const int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return Error{"cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    // The first read of the header tells a database from any other file.
    std::int32_t id = 0;
    std::int64_t objects = 0;
    {
        auto header = out.db->Prepare("SELECT (SELECT application_id FROM pragma_application_id), "
                                      "(SELECT count(*) FROM sqlite_schema)");
        Result<bool> row = header ? header->Step() : Result<bool>(Error{header.error()});
        if (!row || !*row) {
            const std::string why = row ? std::string("no header") : row.error();
            if (IsDamage(sqlite3_extended_errcode(db))) return Opened{std::move(out.db), SqliteFileState::Damaged, why};
            return Error{"cannot read " + file.string() + ": " + why};
        }
        id = static_cast<std::int32_t>(header->Int(0));
        objects = header->Int(1);
    }
    if (id != options.applicationId && (id != 0 || objects > 0)) {
        out.state = SqliteFileState::Foreign;
        out.why = id != 0 ? "application id " + std::to_string(id) : "tables of another program";
        return out;
    }
    if (id == options.applicationId && objects > 0) {
        // Pages torn by another writer, or bytes changed on the disk: checked
        // once here, so that the game never builds on a file that lies.
        auto check = out.db->Prepare("PRAGMA quick_check(1)");
        if (!check) return Opened{std::move(out.db), SqliteFileState::Damaged, check.error()};
        auto checked = check->Step();
        if (!checked || !*checked || check->Text(0) != "ok")
            return Opened{std::move(out.db), SqliteFileState::Damaged,
                          checked && *checked ? check->Text(0) : (checked ? "no answer" : checked.error())};
    }
    if (!options.readOnly) {
        // WAL lets a second game read and write beside this one; NORMAL syncs
        // at checkpoints only: a killed process loses nothing committed, and a
        // power cut at most the last transactions, never the file.
        // Turning a new file to WAL takes it whole for a moment, and SQLite
        // does not wait for that with the busy timeout: a second game opening
        // the file at the same moment is told "locked" at once. So it waits
        // here, as long as a statement would.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.busyTimeoutMs);
        Status wal = out.db->Exec("PRAGMA journal_mode=WAL");
        while (!wal && (sqlite3_errcode(db) == SQLITE_BUSY || sqlite3_errcode(db) == SQLITE_LOCKED) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            wal = out.db->Exec("PRAGMA journal_mode=WAL");
        }
        if (wal) wal = out.db->Exec("PRAGMA synchronous=NORMAL");
        if (!wal) return Error{"cannot set up " + file.string() + ": " + wal.error()};
    }
    return out;
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(m_Db); }

Status SqliteDatabase::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(m_Db);
        sqlite3_free(message);
        return Error{std::move(text)};
    }
    return Ok{};
}

Result<SqliteStatement> SqliteDatabase::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_Db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        return Error{sqlite3_errmsg(m_Db)};
    return SqliteStatement(m_Db, stmt);
}

Result<int> SqliteDatabase::UserVersion() {
    auto s = Prepare("PRAGMA user_version");
    if (!s) return Error{s.error()};
    auto row = s->Step();
    if (!row) return Error{row.error()};
    return *row ? static_cast<int>(s->Int(0)) : 0;
}

// Pragmas take no parameters; the numbers are ours, never text from outside.
Status SqliteDatabase::SetUserVersion(int version) {
    return Exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
}
Status SqliteDatabase::SetApplicationId(std::int32_t id) {
    return Exec(("PRAGMA application_id=" + std::to_string(id)).c_str());
}

Result<std::filesystem::path> SetAsideDatabase(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path aside = UnusedAsideName(file);
    std::filesystem::rename(file, aside, ec);
    if (ec) return Error{"could not move " + file.string() + " to " + aside.string() + ": " + ec.message()};
    // A log left beside the file would be replayed into the next new file.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path from = file, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
    }
    return aside;
}

}  // namespace engine
