// `notekart records`, run as a player runs it, on record files in a real folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/track/TrackRecord.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;
using testing_support::RunNotekart;
using testing_support::TempFolder;

class RecordsCommand : public ::testing::Test {
protected:
    TempFolder temp;
    TrackRecordStore store{temp.path()};
    std::string Folder() { return (temp.path() / TrackRecord::k_FolderName).string(); }
};

TEST_F(RecordsCommand, ListsEveryRecordFileAsCsv) {
    ASSERT_TRUE(store.Save({"Oval", 1, 20.125f, "Ann"}).ok());
    ASSERT_TRUE(store.Save({"Oval", 3, 61.2f, "Bob, \"the\" fast"}).ok());
    ASSERT_TRUE(store.Save({"Esc", 1, 1.0f, "a\x1b[2Jb\nc"}).ok());
    ASSERT_TRUE(store.Load("Hill", 2).ok());  // an empty file, as the first run leaves it
    TempFolder::Write(temp.path() / TrackRecord::k_FolderName / "Junk5.dat", "not a record");
    TempFolder::Write(temp.path() / TrackRecord::k_FolderName / "notes.txt", "ignored");
    auto run = RunNotekart("records --data-dir " + temp.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "file,track,laps,time,name\n"
              "Esc1.dat,Esc,1,1,a?[2Jb?c\n"
              "Hill2.dat,,0,,\n"
              "Junk5.dat,,0,,\n"
              "Oval1.dat,Oval,1,20.13,Ann\n"
              "Oval3.dat,Oval,3,61.2,\"Bob, \"\"the\"\" fast\"\n");
}

TEST_F(RecordsCommand, AnEmptyDataFolderListsOnlyTheHeader) {
    auto run = RunNotekart("records --data-dir " + temp.path().string());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "file,track,laps,time,name\n");
}

TEST_F(RecordsCommand, DecodesOneFileOrSaysWhyNot) {
    ASSERT_TRUE(store.Save({"Oval", 3, 5.0f, "Ann"}).ok());
    auto good = RunNotekart("--file " + Folder() + "/Oval3.dat", "");
    EXPECT_NE(good.exitCode, 0) << "--file belongs to the records command";
    good = RunNotekart("records --file " + Folder() + "/Oval3.dat");
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.output, "file,track,laps,time,name\nOval3.dat,Oval,3,5,Ann\n");

    for (const std::string& content : std::vector<std::string>{"", "garbage", std::string(70000, 'x')}) {
        TempFolder::Write(temp / "bad.dat", content);
        auto bad = RunNotekart("records --file " + (temp / "bad.dat").string());
        EXPECT_EQ(bad.exitCode, 1) << content.size();
        EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
        EXPECT_NE(bad.output.find("is not a track record"), std::string::npos) << bad.output;
    }
    EXPECT_EQ(RunNotekart("records --frames 3").exitCode, 2) << "an option of another mode";
    EXPECT_EQ(RunNotekart("records --file").exitCode, 2);
    auto missing = RunNotekart("records --file " + (temp / "none.dat").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("none.dat"), std::string::npos);
}

}  // namespace
