// The statistics file on a real file system: what is written reads back,
// files that are not ours are set aside, other schema versions, a writer
// killed mid-race, two writers at once, and a folder that cannot hold it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


#include "engine/core/Log.h"
#include "engine/platform/SqliteDatabase.h"
#include "game/stats/NoteStatsStore.h"
#include "game/stats/NoteStatsWriter.h"
#include "tests/support/TempFolder.h"

namespace KartGame::Stats {
namespace {

using testing_support::TempFolder;

// Builds a treble showing in which only the name, the answer time and the moment vary. `sounding`
// stays 64 whatever `written` says, so no test may rely on the two agreeing. An empty `found`
// stands for a note that was never found.
NoteShowing Shown(std::string written, std::optional<double> found, double at = 1000) {
    NoteShowing n;
    n.written = std::move(written);
    n.sounding = 64;
    n.clef = "treble";
    n.level = 2;
    n.input = "classic";
    n.shownUnix = at;
    n.foundAfter = found;
    return n;
}

// Opens the store at `file` as a game does and keeps one race in it with one
// C4 found after 0.7 s.
testing::AssertionResult KeepOneNote(const std::filesystem::path& file, double startedUnix = 1000) {
    // Without an access argument the store opens for writing and creates a missing file, which
    // ReadAll's read-only open does not.
    auto store = NoteStatsStore::Open(file);
    if (!store) return testing::AssertionFailure() << store.error();
    auto race = (*store)->AddRace({"Meadow", 1, 2, "treble", startedUnix});
    if (!race) return testing::AssertionFailure() << race.error();
    const NoteShowing note = Shown("C4", 0.7);
    // The span only views the local `note`, so `note` has to outlive the call.
    if (auto added = (*store)->AddNotes(*race, std::span(&note, 1)); !added)
        return testing::AssertionFailure() << added.error();
    // FinishRace is not called, so the race stays without its time. The store closes as it goes
    // out of scope, and the caller can then look at the file on its own.
    return testing::AssertionSuccess();
}

// Reads every note through a fresh read-only store, so the result comes from the file and not from
// a writer's memory. A failure to open or to query is recorded here and gives an empty list;
// callers therefore check the size before they index.
std::vector<StoredNote> ReadAll(const std::filesystem::path& file) {
    auto store = NoteStatsStore::Open(file, NoteStatsStore::Access::ReadOnly);
    EXPECT_TRUE(store) << (store ? "" : store.error());
    if (!store) return {};
    auto notes = (*store)->Notes();
    EXPECT_TRUE(notes) << (notes ? "" : notes.error());
    return notes ? *notes : std::vector<StoredNote>{};
}

TEST(NoteStatsStore, WhatIsWrittenReadsBackIncludingNotesNeverFound) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    {
        // The inner block closes this store before ReadAll opens its own.
        auto store = NoteStatsStore::Open(file);
        ASSERT_TRUE(store) << store.error();
        auto race = (*store)->AddRace({"Meadow", 2, 2, "treble", 1000});
        ASSERT_TRUE(race) << race.error();
        // A name with a quote goes in as a parameter, never as SQL.
        const std::vector<NoteShowing> notes = {Shown("E4", 1.25), Shown("F#4", std::nullopt), Shown("x'); DROP TABLE notes; --", 0.5)};
        ASSERT_TRUE((*store)->AddNotes(*race, notes));
        ASSERT_TRUE((*store)->FinishRace(*race, 61.5));
    }
    const auto read = ReadAll(file);
    // Three rows also show that the name with SQL in it left the table standing.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].note.written, "E4");
    EXPECT_EQ(read[0].note.foundAfter, 1.25);
    EXPECT_EQ(read[1].note.written, "F#4");
    // A miss has to come back as no value. A 0 would read as a note found at once.
    EXPECT_FALSE(read[1].note.foundAfter.has_value());
    EXPECT_EQ(read[2].note.written, "x'); DROP TABLE notes; --");
    EXPECT_EQ(read[0].note.clef, "treble");
    EXPECT_EQ(read[0].note.input, "classic");
}

TEST(NoteStatsStore, AMissingFileIsNoStatisticsForAReaderAndIsNotCreated) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    // ReadAll also expects the open itself to succeed, so a missing file must count as an empty
    // one and not as an error.
    EXPECT_TRUE(ReadAll(file).empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Makes a file of the given kind at `file`.
void MakeForeignDatabase(const std::filesystem::path& file, std::int32_t applicationId) {
    auto db = engine::SqliteDatabase::Open(file, {applicationId, 1000, false});
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->db->Exec("CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('kept');"));
    // With an id of 0 the mark is left unset, which is how the case of a database without a mark
    // is made.
    if (applicationId) {
        ASSERT_TRUE(db->db->SetApplicationId(applicationId));
    }
}

TEST(NoteStatsStore, AFileThatIsNotOursIsSetAsideWithOneWarningAndANewOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* warned;
    };
    // The first two files are no databases at all. The last two are sound SQLite files with real
    // content, and only their application id tells that they belong to something else, hence the
    // different warning.
    const Case cases[] = {
        {"text", [](const auto& f) { TempFolder::Write(f, "these are my notes, not a database\n"); }, "is damaged"},
        {"a page of zeros", [](const auto& f) { TempFolder::Write(f, std::string(4096, '\0') + "x"); }, "is damaged"},
        {"another program's database", [](const auto& f) { MakeForeignDatabase(f, 0x12345678); },
         "is not a notekart statistics file"},
        {"a database without a mark", [](const auto& f) { MakeForeignDatabase(f, 0); },
         "is not a notekart statistics file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const auto file = dir / kStatsFileName;
        c.make(file);
        // Read before the store opens, because opening moves the file to another name.
        const std::string before = TempFolder::Read(file);
        // Each case has its own capture, so the count of one warning below belongs to this file
        // alone.
        engine::LogCapture log;
        ASSERT_TRUE(KeepOneNote(file));
        const auto warnings = log.texts(engine::LogLevel::Warning);
        // This has to be an ASSERT, since the lines below index the first warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warned), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("stats.sqlite.corrupt"), std::string::npos) << warnings[0];
        // The player's old file is kept byte for byte beside the new one.
        EXPECT_EQ(TempFolder::Read(dir / "stats.sqlite.corrupt"), before);
        // Only the note just added is there: nothing is carried over from the file set aside.
        EXPECT_EQ(ReadAll(file).size(), 1u);
    }
}

TEST(NoteStatsStore, ASecondDamagedFileDoesNotOverwriteTheFirstOneSetAside) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    engine::LogCapture log;
    // Each round puts a damaged file in the same place, lets the store set it aside, and clears
    // the new database away so that the next round starts alike.
    for (const char* text : {"first", "second"}) {
        TempFolder::Write(file, std::string(text) + " damaged file, long enough to be read as a header........");
        auto store = NoteStatsStore::Open(file);
        ASSERT_TRUE(store) << store.error();
        // Closes the database before its files are removed from under it.
        store->reset();
        std::filesystem::remove(file);
        // SQLite finds these side files by the database's name, so leftovers would be taken for
        // part of the next round's file. Removing one that does not exist is no error.
        std::filesystem::remove(dir / "stats.sqlite-wal");
        std::filesystem::remove(dir / "stats.sqlite-shm");
    }
    // The first file keeps the plain name and the second gets a number. The lengths 5 and 6 are
    // those of "first" and "second".
    EXPECT_EQ(TempFolder::Read(dir / "stats.sqlite.corrupt").substr(0, 5), "first");
    EXPECT_EQ(TempFolder::Read(dir / "stats.sqlite.corrupt-2").substr(0, 6), "second");
}

TEST(NoteStatsStore, AFileFromANewerGameIsLeftAsItIsAndNotWritten) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    { ASSERT_TRUE(NoteStatsStore::Open(file)); }
    {
        // Opened below the store, which offers these tests no way to write another version number.
        auto db = engine::SqliteDatabase::Open(file, {0x4E4B7374, 1000, false});
        ASSERT_TRUE(db);
        // One above the current version is the smallest number that makes the file look newer.
        ASSERT_TRUE(db->db->SetUserVersion(kStatsSchemaVersion + 1));
    }
    auto store = NoteStatsStore::Open(file);
    // A newer file is refused, unlike a damaged one, which is replaced. Its notes are good data
    // that a later game can still read, so it must be neither moved nor changed.
    ASSERT_FALSE(store);
    EXPECT_NE(store.error().find("newer notekart"), std::string::npos) << store.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "stats.sqlite.corrupt"));
}

TEST(NoteStatsStore, AFileOfTheFirstSchemaIsUpgradedAndKeepsItsNotes) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    {
        // The first schema as a first release wrote it: version 1, no indexes.
        auto db = engine::SqliteDatabase::Open(file, {0x4E4B7374, 1000, false});
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->db->Exec(
            "CREATE TABLE races(id INTEGER PRIMARY KEY AUTOINCREMENT, started_unix REAL NOT NULL, track TEXT NOT NULL,"
            " laps INTEGER NOT NULL, level INTEGER NOT NULL, clef TEXT NOT NULL, race_s REAL);"
            "CREATE TABLE notes(id INTEGER PRIMARY KEY AUTOINCREMENT, race INTEGER NOT NULL REFERENCES races(id),"
            " shown_unix REAL NOT NULL, written TEXT NOT NULL, sounding INTEGER NOT NULL, clef TEXT NOT NULL,"
            " level INTEGER NOT NULL, input TEXT NOT NULL, found_s REAL);"
            "INSERT INTO races VALUES(1, 900, 'Meadow', 1, 0, 'bass', 50);"
            "INSERT INTO notes VALUES(1, 900, 1, 'G3', 55, 'bass', 0, 'classic', 2.5);"));
        // A file made by hand has no mark and no version. Without the mark the store would set it
        // aside as foreign, and the upgrade would never be reached.
        ASSERT_TRUE(db->db->SetApplicationId(0x4E4B7374));
        ASSERT_TRUE(db->db->SetUserVersion(1));
    }
    // Opening for writing does the upgrade, and the C4 added afterwards shows that the upgraded
    // tables also take new notes.
    ASSERT_TRUE(KeepOneNote(file));
    // Looks at the version in the file itself, not through the store.
    auto db = engine::SqliteDatabase::Open(file, {0x4E4B7374, 1000, true});
    ASSERT_TRUE(db);
    EXPECT_EQ(*db->db->UserVersion(), kStatsSchemaVersion);
    const auto read = ReadAll(file);
    // The old G3 and the new C4, with the old one first.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].note.written, "G3");
    EXPECT_EQ(read[0].note.foundAfter, 2.5);
}

TEST(NoteStatsWriter, AFolderThatCannotHoldTheFileIsOneWarningAndNothingBlocks) {
    TempFolder dir;
    // A file where the folder should be: no permission bits stop root, this does.
    TempFolder::Write(dir / "data", "a file, not a folder");
    engine::LogCapture log;
    {
        NoteStatsWriter writer(dir / "data" / kStatsFileName);
        const auto race = writer.BeginRace({"Meadow", 1, 2, "treble", 1000});
        // Twenty rounds give the writer twenty chances to repeat its warning or to hang in Flush;
        // one warning in all is expected.
        for (int i = 0; i < 20; ++i) {
            writer.Record(race, Shown("C4", 0.5));
            writer.Flush();
        }
        EXPECT_FALSE(writer.healthy());
    }
    // Read after the writer is gone, so that anything it logs while closing is counted too.
    const auto warnings = log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the notes of this run are not kept"), std::string::npos) << warnings[0];
}

TEST(NoteStatsWriter, AGameKilledMidRaceLeavesEveryCommittedNoteAndAWholeFile) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    // The child sends one byte through this pipe once its first notes are flushed, so the parent
    // does not have to guess how long to wait before the kill.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // Built after the fork, so that all it holds belongs to the process that gets killed.
        NoteStatsWriter writer(file);
        const auto race = writer.BeginRace({"Meadow", 3, 2, "treble", 1000});
        // The loop has no end: only the kill stops the child, so it never runs on into the rest of
        // the test.
        for (int i = 0;; ++i) {
            // The times repeat 0, 0.25 and so on up to 1.75, so a row's position tells its value:
            // note 9 has 0.25. These fractions are exact in binary and can be compared with ==.
            writer.Record(race, Shown("E4", 0.25 * (i % 8)));
            if (i == 200) {
                writer.Flush();
                (void)!::write(ready[1], "x", 1);  // 201 notes are on the disk; the rest is racing the kill
            }
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies early the read returns 0 and
    // the test fails instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child was still recording when the signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::LogCapture log;
    const auto read = ReadAll(file);
    // A lower bound, because the child may have committed more notes between the byte and the
    // kill.
    EXPECT_GE(read.size(), 201u);
    // Neighbouring notes have different times, so a single row lost or swapped in the middle would
    // break the cycle from there on.
    for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i].note.foundAfter, 0.25 * static_cast<double>(i % 8));
    // The next game opens it as its own, with no warning, and adds to it.
    ASSERT_TRUE(KeepOneNote(file, 2000));
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
    EXPECT_EQ(ReadAll(file).size(), read.size() + 1);
}

TEST(NoteStatsWriter, TwoGamesOnOneFolderBothKeepEveryNote) {
    TempFolder dir;
    const auto file = dir / kStatsFileName;
    constexpr int kNotes = 300;
    // Two processes started together from a parent with no threads of its own.
    auto game = [&](const char* name) {
        // As before the other fork, so that buffered output is not printed twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int code = 0;
            {
                // The block ends the writer before _exit, which runs no destructors.
                NoteStatsWriter writer(file);
                // The name serves as the track and as the written note, so each row tells which
                // process wrote it.
                const auto race = writer.BeginRace({name, 1, 2, "treble", 1000});
                for (int i = 0; i < kNotes; ++i) {
                    writer.Record(race, Shown(name, 0.5));
                    // Small batches, so that the two processes' transactions interleave.
                    if (i % 10 == 0) writer.Flush();
                }
                // The last flush in the loop comes at i = 290, so notes 291 to 299 are still
                // waiting here. Health is asked only after this, to cover the last batch as well.
                writer.Flush();
                if (!writer.healthy()) code = 3;
            }
            ::_exit(code);
        }
        return pid;
    };
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never compete for the file.
    const pid_t a = game("A4");
    const pid_t b = game("B4");
    for (pid_t pid : {a, b}) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Code 3 means that the writer gave up on the file; death by a signal fails here too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto read = ReadAll(file);
    ASSERT_EQ(read.size(), 2u * kNotes);
    int as = 0;
    for (const auto& n : read) as += n.note.written == "A4";
    // With 600 rows in all, 300 of A4 leave 300 for B4, so neither process gained at the other's
    // cost.
    EXPECT_EQ(as, kNotes);
}

}  // namespace
}  // namespace KartGame::Stats
