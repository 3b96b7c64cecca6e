/*
 * Keeps races and their notes in an SQLite file. Open decides whether the file can be used,
 * replaces an unusable one when writing is allowed, and brings the schema up to date before it
 * hands out a store. AddRace then yields the id under which AddNotes and FinishRace write. A store
 * without a database is valid: reads answer empty and writes answer an error.
 */
#include "game/stats/NoteStatsStore.h"

#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace KartGame::Stats {
namespace {

// "NKst": marks the file as ours, so another program's database in its place
// is set aside instead of being written into.
constexpr std::int32_t kApplicationId = 0x4E4B7374;

// Step i takes a file from version i to i + 1. Never edit a step that has
// shipped: add one.
constexpr const char* kSteps[kStatsSchemaVersion] = {
    // 1: races and the notes shown in them.
    R"(CREATE TABLE IF NOT EXISTS races(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         started_unix REAL NOT NULL,
         track TEXT NOT NULL,
         laps INTEGER NOT NULL,
         level INTEGER NOT NULL,
         clef TEXT NOT NULL,
         race_s REAL);
       CREATE TABLE IF NOT EXISTS notes(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         race INTEGER NOT NULL REFERENCES races(id),
         shown_unix REAL NOT NULL,
         written TEXT NOT NULL,
         sounding INTEGER NOT NULL,
         clef TEXT NOT NULL,
         level INTEGER NOT NULL,
         input TEXT NOT NULL,
         found_s REAL);)",
    // 2: the progress page and the weak-notes level read by time and by race.
    R"(CREATE INDEX IF NOT EXISTS notes_by_time ON notes(shown_unix);
       CREATE INDEX IF NOT EXISTS notes_by_race ON notes(race);)",
};

// Runs the missing steps and raises the version in one transaction, so a failure on the way leaves
// the file at its old version and the next opening can try again. A file at version 1 runs only
// kSteps[1], the indexes; a new one at version 0 runs both steps; one at version 2 runs none and
// just commits.
engine::Status Upgrade(engine::SqliteDatabase& db, const std::filesystem::path& file) {
    // IMMEDIATE: a second game opening the same new file waits here, then
    // finds the version already raised.
    if (auto begun = db.Exec("BEGIN IMMEDIATE"); !begun) return begun;
    // The outcome of ROLLBACK is ignored so that the caller gets the first error, the one that
    // explains the failure.
    auto rollback = [&](const std::string& why) -> engine::Status {
        (void)db.Exec("ROLLBACK");
        return engine::Error{"cannot set up " + file.string() + ": " + why};
    };
    auto version = db.UserVersion();
    if (!version) return rollback(version.error());
    // Only a file without a schema gets the mark; from version 1 on it was set together with the
    // tables.
    if (*version == 0)
        if (auto marked = db.SetApplicationId(kApplicationId); !marked) return rollback(marked.error());
    for (int v = *version; v < kStatsSchemaVersion; ++v)
        if (auto step = db.Exec(kSteps[v]); !step) return rollback(step.error());
    if (*version < kStatsSchemaVersion)
        if (auto set = db.SetUserVersion(kStatsSchemaVersion); !set) return rollback(set.error());
    if (auto done = db.Exec("COMMIT"); !done) return rollback(done.error());
    return engine::Ok{};
}

}  // namespace

engine::Result<std::unique_ptr<NoteStatsStore>> NoteStatsStore::Open(const std::filesystem::path& file,
                                                                     Access access) {
    std::unique_ptr<NoteStatsStore> store(new NoteStatsStore());
    const bool readOnly = access == Access::ReadOnly;
    std::error_code ec;
    // Returned with m_Db still null, since opening a connection read-only cannot create the file.
    // The error code overload keeps a failing lookup from throwing; such a file counts as missing.
    if (readOnly && !std::filesystem::exists(file, ec)) return store;
    // A failure to create the folder is not checked here; it shows when the database cannot be
    // opened.
    if (!readOnly && file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    const engine::SqliteDatabase::Options options{kApplicationId, 5000, readOnly};
    auto opened = engine::SqliteDatabase::Open(file, options);
    if (!opened) return engine::Error{opened.error()};
    if (opened->state != engine::SqliteFileState::Ours) {
        const std::string what = opened->state == engine::SqliteFileState::Damaged ? "damaged" : "not a notekart statistics file";
        if (readOnly) return engine::Error{file.string() + " is " + what + " (" + opened->why + ")"};
        // The connection has to be let go before its file is set aside.
        opened->db.reset();
        auto aside = engine::SetAsideDatabase(file);
        if (!aside)
            return engine::Error{file.string() + " is " + what + " (" + opened->why + ") and " + aside.error()};
        engine::Log::Warning("stats: " + file.string() + " is " + what + " (" + opened->why + "); kept it as " +
                             aside->string() + " and started a new one");
        // The second opening finds no file at that path and starts a new one. It is tried once
        // only, so a file that is still unusable ends in an error and not in a loop.
        opened = engine::SqliteDatabase::Open(file, options);
        if (!opened) return engine::Error{opened.error()};
        if (opened->state != engine::SqliteFileState::Ours)
            return engine::Error{file.string() + " is still unusable: " + opened->why};
    }
    store->m_Db = std::move(opened->db);
    auto version = store->m_Db->UserVersion();
    if (!version) return engine::Error{"cannot read " + file.string() + ": " + version.error()};
    // Checked before Upgrade, whose loop and version update would both pass over a higher number
    // and hand out a store for a schema this build does not know.
    if (*version > kStatsSchemaVersion)
        return engine::Error{file.string() + " was written by a newer notekart (schema " + std::to_string(*version) +
                             ", this one knows " + std::to_string(kStatsSchemaVersion) + "); left it as it is"};
    // A reader takes a file at version 1 without upgrading it: step 2 adds only indexes, which
    // make the queries faster but are not needed for them. At version 0 there are no tables to
    // query, so the database is dropped and the store answers as for a missing file.
    if (readOnly) {
        if (*version == 0) store->m_Db.reset();  // created and never written: no statistics yet
        return store;
    }
    if (auto up = Upgrade(*store->m_Db, file); !up) return engine::Error{up.error()};
    return store;
}

engine::Result<std::int64_t> NoteStatsStore::AddRace(const RaceInfo& race) {
    if (!m_Db) return engine::Error{"no statistics file"};
    // RETURNING hands back the new id as a row of the insert itself, so no second query is needed.
    auto s = m_Db->Prepare(
        "INSERT INTO races(started_unix, track, laps, level, clef) VALUES(?1, ?2, ?3, ?4, ?5) RETURNING id");
    if (!s) return engine::Error{s.error()};
    s->Bind(1, race.startedUnix).Bind(2, race.track).Bind(3, std::int64_t{race.laps}).Bind(4, std::int64_t{race.level});
    s->Bind(5, race.clef);
    auto row = s->Step();
    if (!row) return engine::Error{row.error()};
    if (!*row) return engine::Error{"the new race has no id"};
    const std::int64_t id = s->Int(0);
    // The id is read first because the row is gone once the statement moves on. SQLite commits a
    // lone insert when its statement ends, so an error here means the race may not be stored.
    if (auto rest = s->Run(); !rest) return engine::Error{rest.error()};
    return id;
}

engine::Status NoteStatsStore::AddNotes(std::int64_t race, std::span<const NoteShowing> notes) {
    if (!m_Db) return engine::Error{"no statistics file"};
    if (notes.empty()) return engine::Ok{};
    // Takes the write lock at the start, so waiting for another connection happens before the
    // first row and not in the middle of the batch.
    if (auto begun = m_Db->Exec("BEGIN IMMEDIATE"); !begun) return begun;
    auto s = m_Db->Prepare(
        "INSERT INTO notes(race, shown_unix, written, sounding, clef, level, input, found_s) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!s) {
        (void)m_Db->Exec("ROLLBACK");
        return engine::Error{s.error()};
    }
    for (const NoteShowing& n : notes) {
        // All eight values are bound anew for each note, so nothing carries over from the row
        // before, above all not a found time into a note that was missed.
        s->Bind(1, race).Bind(2, n.shownUnix).Bind(3, n.written).Bind(4, std::int64_t{n.sounding}).Bind(5, n.clef);
        s->Bind(6, std::int64_t{n.level}).Bind(7, n.input).Bind(8, n.foundAfter);
        if (auto done = s->Run(); !done) {
            (void)m_Db->Exec("ROLLBACK");
            return done;
        }
    }
    // A COMMIT that fails can leave the transaction open, and the next BEGIN on this connection
    // would then fail as well.
    if (auto done = m_Db->Exec("COMMIT"); !done) {
        (void)m_Db->Exec("ROLLBACK");
        return done;
    }
    return engine::Ok{};
}

// An id that matches no race changes nothing and still counts as success. Until this runs, race_s
// stays NULL.
engine::Status NoteStatsStore::FinishRace(std::int64_t race, double raceSeconds) {
    if (!m_Db) return engine::Error{"no statistics file"};
    auto s = m_Db->Prepare("UPDATE races SET race_s = ?2 WHERE id = ?1");
    if (!s) return engine::Error{s.error()};
    s->Bind(1, race).Bind(2, raceSeconds);
    return s->Run();
}

engine::Result<std::vector<StoredNote>> NoteStatsStore::Notes(double sinceUnix, std::optional<std::int64_t> race) {
    std::vector<StoredNote> out;
    if (!m_Db) return out;
    // The ids grow with each insert, so their order is the order in which the notes were closed.
    auto s = m_Db->Prepare(
        "SELECT race, shown_unix, written, sounding, clef, level, input, found_s FROM notes "
        "WHERE shown_unix >= ?1 AND (?2 IS NULL OR race = ?2) ORDER BY id");
    if (!s) return engine::Error{s.error()};
    s->Bind(1, sinceUnix);
    // Left unbound, ?2 is NULL in SQLite, and the condition then lets the notes of every race
    // through.
    if (race) s->Bind(2, *race);
    for (;;) {
        auto row = s->Step();
        if (!row) return engine::Error{row.error()};
        if (!*row) break;
        StoredNote n;
        n.race = s->Int(0);
        n.note.shownUnix = s->Double(1);
        n.note.written = s->Text(2);
        n.note.sounding = static_cast<int>(s->Int(3));
        n.note.clef = s->Text(4);
        n.note.level = static_cast<int>(s->Int(5));
        n.note.input = s->Text(6);
        // SQLite reads a NULL as 0 when asked for a number, which would turn a missed note into
        // one found at once.
        if (!s->IsNull(7)) n.note.foundAfter = s->Double(7);
        out.push_back(std::move(n));
    }
    return out;
}

engine::Result<std::optional<std::int64_t>> NoteStatsStore::LastRace() {
    if (!m_Db) return std::optional<std::int64_t>();
    // max() over an empty table still gives one row, holding NULL, so the usual sign of no notes
    // is the NULL and not a missing row.
    auto s = m_Db->Prepare("SELECT max(race) FROM notes");
    if (!s) return engine::Error{s.error()};
    auto row = s->Step();
    if (!row) return engine::Error{row.error()};
    if (!*row || s->IsNull(0)) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(s->Int(0));
}

}  // namespace KartGame::Stats
