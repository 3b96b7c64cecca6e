// Two games on one data folder, and what others may leave in the record
// folder: the better time always stays, no record is ever torn, and nothing
// outside the folder is ever created through a link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/platform/Nrbf.h"
#include "engine/platform/SafeFile.h"
#include "game/track/TrackRecord.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using KartGame::Track::DecodeTrackRecord;
using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;
using testing_support::TempFolder;

TrackRecord Race(float time, const std::string& name) {
    TrackRecord r;
    r.trackName = "Oval";
    r.laps = 3;
    r.time = time;
    r.name = name;
    return r;
}

class TrackRecordSharing : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path File() const { return temp.path() / TrackRecord::k_FolderName / "Oval3.dat"; }
};

// Each game loaded the empty record at its start; the faster race finishes
// first, the slower one later. Comparing against what was read at the start,
// the slower one used to overwrite the faster.
TEST_F(TrackRecordSharing, ASlowerRaceFinishingLaterKeepsTheFasterRecord) {
    TrackRecordStore first(temp.path()), second(temp.path());
    ASSERT_EQ(first.Load("Oval", 3).value(), TrackRecord::CreateDefault());
    ASSERT_EQ(second.Load("Oval", 3).value(), TrackRecord::CreateDefault());

    auto fast = first.SaveIfBetter(Race(40.0f, "Fast"));
    ASSERT_TRUE(fast.ok()) << fast.error();
    EXPECT_EQ(*fast, Race(40.0f, "Fast"));
    struct Case {
        float time;
        const char* why;
    };
    for (const Case& c : {Case{50.0f, "slower"}, Case{40.0f, "equal is not a record"}}) {
        auto kept = second.SaveIfBetter(Race(c.time, "Late"));
        ASSERT_TRUE(kept.ok()) << kept.error();
        EXPECT_EQ(*kept, Race(40.0f, "Fast")) << c.why << ": the caller learns the record that stands";
        EXPECT_EQ(second.Load("Oval", 3).value(), Race(40.0f, "Fast")) << c.why;
    }
    auto better = second.SaveIfBetter(Race(39.5f, "Late"));
    ASSERT_TRUE(better.ok());
    EXPECT_EQ(first.Load("Oval", 3).value(), Race(39.5f, "Late"));
}

// Two real processes save competing times as fast as they can while a third
// reads the file: every read is a whole record (once one was written), and at
// the end the best of all times stands. With one fixed temporary name, one
// game's rename took the other's half-written file.
TEST_F(TrackRecordSharing, TwoProcessesSavingAtOnceNeverTearARecordAndTheBestTimeWins) {
    constexpr int kSaves = 300;
    ASSERT_TRUE(TrackRecordStore(temp.path()).Load("Oval", 3).ok());  // the folder and the empty file
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            ::alarm(60);  // a guard against a hang, not a timing
            TrackRecordStore store(temp.path());
            for (int i = 0; i < kSaves; ++i) {
                // Both improve step by step, interleaved; every third save is
                // a slow race that must never replace a faster one.
                const float time = i % 3 == 2 ? 5000.0f : 1000.0f - static_cast<float>(i) - 0.5f * static_cast<float>(w);
                auto stored = store.SaveIfBetter(Race(time, w == 0 ? "A" : "B"));
                if (!stored || stored->time > time) ::_exit(1);
            }
            ::_exit(0);
        }
        ASSERT_GT(writers[w], 0);
    }
    int reads = 0, torn = 0, worse = 0;
    bool seenARecord = false;
    float best = TrackRecord::k_DefaultTime;
    int statuses[2] = {0, 0};
    bool done[2] = {false, false};
    auto running = [&] {
        for (int w = 0; w < 2; ++w)
            if (!done[w] && ::waitpid(writers[w], &statuses[w], WNOHANG) == writers[w]) done[w] = true;
        return !(done[0] && done[1]);
    };
    while (running() || reads == 0) {
        auto bytes = engine::ReadFileBounded(File(), engine::nrbf::kMaxMessageBytes, engine::Links::Refuse);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        ++reads;
        if (bytes->empty()) {
            if (seenARecord) ++torn;  // a 0-byte record after a record: both times gone
            continue;
        }
        auto record = DecodeTrackRecord(*bytes);
        if (!record) {
            ++torn;
            continue;
        }
        seenARecord = true;
        // The stored time only ever improves: a slower time written over a
        // faster one (compared against a stale read) is a lost record.
        if (record->time > best) ++worse;
        best = std::min(best, record->time);
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(worse, 0) << "of " << reads << " reads";
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a worse record stand, or failed";
    // Writer B's last improving time is the best of all.
    const int lastImproving = (kSaves - 1) % 3 == 2 ? kSaves - 2 : kSaves - 1;
    EXPECT_EQ(TrackRecordStore(temp.path()).Load("Oval", 3).value().time,
              1000.0f - static_cast<float>(lastImproving) - 0.5f);
    // And no temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(File().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A link in the record folder is never followed: a dangling one once made the
// first load create its target outside the data folder.
TEST_F(TrackRecordSharing, ALinkInTheRecordFolderIsNeverFollowedOutOfIt) {
    const fs::path outside = temp.path() / "outside" / "escaped.dat";
    fs::create_directories(outside.parent_path());
    TrackRecordStore store(temp.path() / "data");
    const fs::path file = store.folder() / "Oval3.dat";
    fs::create_directories(file.parent_path());
    fs::create_symlink(outside, file);

    auto loaded = store.Load("Oval", 3);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(file.string() + ": a symbolic link"), std::string::npos) << loaded.error();
    auto saved = store.SaveIfBetter(Race(40.0f, "Ann"));
    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "created outside the data folder";
    EXPECT_TRUE(fs::is_symlink(file));

    // A link to a real record outside is not read either.
    TempFolder::Write(outside, std::string(100, 'x'));
    EXPECT_FALSE(store.Load("Oval", 3).ok());
    EXPECT_EQ(TempFolder::Read(outside), std::string(100, 'x'));
}

// A save that died before its rename leaves its temporary file; the next
// game removes it, but never the file of a save in progress in another game.
TEST_F(TrackRecordSharing, LeftoversOfDeadSavesGoButAWriteInProgressStays) {
    TrackRecordStore store(temp.path());
    ASSERT_TRUE(store.SaveIfBetter(Race(60.0f, "Ann")).ok());
    const int dead = testing_support::InChildProcess([&] {
        store.beforeRenameForTesting = [] { ::_exit(42); };
        (void)store.SaveIfBetter(Race(50.0f, "Ann"));
    });
    ASSERT_EQ(dead, 42);
    auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(File().parent_path()))
            if (entry.path().filename().string().starts_with("Oval3.dat.tmp-")) ++n;
        return n;
    };
    ASSERT_EQ(leftovers(), 1);

    // A save in another process, held between its write and its rename.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::alarm(60);
        TrackRecordStore other(temp.path());
        other.beforeRenameForTesting = [&] {
            char c = 'w';
            (void)!::write(toParent[1], &c, 1);
            (void)!::read(toChild[0], &c, 1);
        };
        ::_exit(other.Save(Race(45.0f, "Bo")).ok() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(leftovers(), 2);
    EXPECT_EQ(store.Load("Oval", 3).value(), Race(60.0f, "Ann"));
    EXPECT_EQ(leftovers(), 1) << "the dead save's file goes, the live one stays";
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(store.Load("Oval", 3).value(), Race(45.0f, "Bo"));
}

}  // namespace
