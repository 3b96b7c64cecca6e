// Every reader and writer of a small file, against what is not a regular file
// in its place: a FIFO (which once hung the start for ever), a folder, a
// device, and a link to each. Each caller must refuse at once, in its own
// way (an error, false, the defaults with a warning), and leave the thing
// as it found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/RecordsCommand.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "game/stats/NoteStatsStore.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Image.h"
#include "game/track/TrackRecord.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;
using testing_support::InChildProcess;
using testing_support::TempFolder;

struct Caller {
    std::string name;
    // The file's place below a data folder `root`.
    std::function<fs::path(const fs::path& root)> place;
    // True when the caller refused the file in its own way.
    std::function<bool(const fs::path& root, const fs::path& file)> refuses;
};

TrackRecord Oval() {
    TrackRecord r;
    r.trackName = "Oval";
    r.laps = 3;
    r.time = 42.5f;
    r.name = "Ann";
    return r;
}

// gtest names the case by the caller; this keeps its own line short too.
[[maybe_unused]] void PrintTo(const Caller& caller, std::ostream* os) { *os << caller.name; }

fs::path RecordPlace(const fs::path& root) { return root / TrackRecord::k_FolderName / "Oval3.dat"; }
fs::path FilePlace(const fs::path& root) { return root / "some" / "file"; }

std::vector<Caller> Callers() {
    return {
        {"TrackRecordLoad", RecordPlace,
         [](const fs::path& root, const fs::path&) { return !TrackRecordStore(root).Load("Oval", 3).ok(); }},
        {"TrackRecordSave", RecordPlace,
         [](const fs::path& root, const fs::path&) { return !TrackRecordStore(root).SaveIfBetter(Oval()).ok(); }},
        {"RecordsFileCommand", FilePlace,
         [](const fs::path&, const fs::path& file) {
             std::FILE* sink = std::tmpfile();
             const int code = app::RunRecordsFile(file.string(), sink, sink);
             std::fclose(sink);
             return code == 1;
         }},
        {"PreferencesLoad", FilePlace,
         [](const fs::path&, const fs::path& file) {
             engine::LogCapture log;
             engine::PreferenceStore store(file);
             const auto warnings = log.texts(engine::LogLevel::Warning);
             return store.GetInt("optionvalue", 7) == 7 && warnings.size() == 1 &&
                    warnings[0].find("not a regular file") != std::string::npos;
         }},
        {"PreferencesSave", FilePlace,
         [](const fs::path&, const fs::path& file) {
             engine::LogCapture log;
             engine::PreferenceStore store(file);
             store.SetInt("optionvalue", 3);
             return !store.Save().ok();
         }},
        {"LogFile", FilePlace,
         [](const fs::path&, const fs::path& file) {
             const bool opened = engine::Log::SetLogFile(file.string());
             (void)engine::Log::SetLogFile("");
             return !opened;
         }},
        {"Picture", FilePlace,
         [](const fs::path&, const fs::path& file) {
             engine::render::Image image;
             image.width = image.height = 1;
             image.rgba = {1, 2, 3, 255};
             return !engine::render::WritePng(file.string(), image).ok();
         }},
        {"ScoreDatabase", FilePlace,
         [](const fs::path&, const fs::path& file) { return !app::scoreboard::ScoreboardStore::Open(file).ok(); }},
        // Refused, never set aside as damaged: a pipe or a device is not the player's old file.
        {"NoteStatistics", FilePlace,
         [](const fs::path&, const fs::path& file) {
             fs::path aside = file;
             aside += ".corrupt";
             return !KartGame::Stats::NoteStatsStore::Open(file).ok() && !fs::exists(aside);
         }},
        {"NoteStatisticsRead", FilePlace,
         [](const fs::path&, const fs::path& file) {
             return !KartGame::Stats::NoteStatsStore::Open(file, KartGame::Stats::NoteStatsStore::Access::ReadOnly).ok();
         }},
    };
}

enum class Thing { Fifo, Folder, DevZero, DevNull };

struct Row {
    std::string name;
    Thing thing;
    bool throughALink;
};

// What the file's place holds, to compare before and after.
std::string Describe(const fs::path& p) {
    struct stat info {};
    if (::lstat(p.c_str(), &info) != 0) return "nothing";
    if (S_ISLNK(info.st_mode)) return "a link to " + fs::read_symlink(p).string() + " (" + Describe(fs::read_symlink(p)) + ")";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISDIR(info.st_mode)) {
        std::string inside;
        for (const auto& e : fs::directory_iterator(p)) inside += " " + e.path().filename().string();
        return "a folder holding" + inside;
    }
    if (S_ISCHR(info.st_mode)) return "a device";
    return "a file of " + std::to_string(info.st_size) + " bytes";
}

class NotARegularFile : public ::testing::TestWithParam<Caller> {
protected:
    TempFolder temp;

    // Puts the row's thing at `file`, or at a place of its own linked from
    // `file`. A device itself is a node made in the test's folder, never the
    // system's: a caller that regressed would rename or replace it (run as
    // root, one once moved /dev/null aside). False when it cannot be made
    // (mknod needs privileges).
    bool Put(const Row& row, const fs::path& file) {
        fs::remove_all(temp.path() / "data");
        fs::remove_all(temp.path() / "elsewhere");
        fs::create_directories(temp.path() / "elsewhere");
        fs::create_directories(file.parent_path());
        const bool device = row.thing == Thing::DevZero || row.thing == Thing::DevNull;
        if (device && row.throughALink) {
            // Through a link the system's own device is safe: a rename replaces the link.
            fs::create_symlink(row.thing == Thing::DevZero ? "/dev/zero" : "/dev/null", file);
            return true;
        }
        const fs::path target = row.throughALink ? temp.path() / "elsewhere" / "thing" : file;
        if (device) {
            const dev_t number = row.thing == Thing::DevZero ? makedev(1, 5) : makedev(1, 3);
            if (::mknod(target.c_str(), S_IFCHR | 0666, number) != 0) return false;
        } else if (row.thing == Thing::Fifo) {
            EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
        } else {
            fs::create_directories(target);
            TempFolder::Write(target / "keep", "mine");
        }
        if (row.throughALink) fs::create_symlink(target, file);
        return true;
    }
};

TEST_P(NotARegularFile, IsRefusedAtOnceAndLeftAsItWas) {
    const Caller& caller = GetParam();
    const std::vector<Row> rows = {
        {"a FIFO", Thing::Fifo, false},          {"a folder", Thing::Folder, false},
        {"a device like /dev/zero", Thing::DevZero, false}, {"a device like /dev/null", Thing::DevNull, false},
        {"a link to a FIFO", Thing::Fifo, true},  {"a link to a folder", Thing::Folder, true},
        {"a link to /dev/zero", Thing::DevZero, true}, {"a link to /dev/null", Thing::DevNull, true},
    };
    const fs::path root = temp.path() / "data";
    for (const Row& row : rows) {
        SCOPED_TRACE(caller.name + " on " + row.name);
        const fs::path file = caller.place(root);
        if (!Put(row, file)) {
            std::fprintf(stderr, "%s left out: a device node cannot be made here\n", row.name.c_str());
            continue;
        }
        const std::string before = Describe(file);
        // In a child, with an alarm as the guard against a hang.
        const int code = InChildProcess([&] {
            ::alarm(20);
            ::_exit(caller.refuses(root, file) ? 0 : 1);
        });
        EXPECT_EQ(code, 0) << "not refused (1) or hung (-1): " << before;
        EXPECT_EQ(Describe(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, NotARegularFile, ::testing::ValuesIn(Callers()),
                         [](const ::testing::TestParamInfo<Caller>& info) { return info.param.name; });

}  // namespace
