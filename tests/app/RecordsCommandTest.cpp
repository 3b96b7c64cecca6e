// `notekart records`, run as a player runs it, on record files in a real folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Runs the records command through RunNotekart and compares its exit code and its whole output
// with what was put on disk. The fixture's store writes real record files below a temporary
// folder, and the command then reads them back through --data-dir or one at a time through --file.
// A file that holds no record is an empty row in the listing, but an error with exit code 1 when
// named by --file.
class RecordsCommand : public ::testing::Test {
protected:
    TempFolder temp;
    // Must stay below `temp`: members are initialised in the order of declaration, and this one
    // needs the folder's path.
    TrackRecordStore store{temp.path()};
    std::string Folder() { return (temp.path() / TrackRecord::k_FolderName).string(); }
};

TEST_F(RecordsCommand, ListsEveryRecordFileAsCsv) {
    // Times print with at most two decimals and no trailing zeros: 20.125 becomes 20.13, 61.2
    // stays as it is, and 1.0 becomes 1.
    ASSERT_TRUE(store.Save({"Oval", 1, 20.125f, "Ann"}).ok());
    // The comma and the quotes force CSV quoting: the field is wrapped in quotes and each quote
    // inside it is doubled.
    ASSERT_TRUE(store.Save({"Oval", 3, 61.2f, "Bob, \"the\" fast"}).ok());
    ASSERT_TRUE(store.Save({"Esc", 1, 1.0f, "a\x1b[2Jb\nc"}).ok());
    // Loading a record that does not exist succeeds and creates its file, hence the Hill2.dat row
    // for a track that was never saved.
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
    // Without the word `records` the same option must be refused.
    EXPECT_NE(good.exitCode, 0) << "--file belongs to the records command";
    good = RunNotekart("records --file " + Folder() + "/Oval3.dat");
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.output, "file,track,laps,time,name\nOval3.dat,Oval,3,5,Ann\n");

    // Nothing at all, a short text and 70000 bytes: each must give the same one-line message.
    for (const std::string& content : std::vector<std::string>{"", "garbage", std::string(70000, 'x')}) {
        TempFolder::Write(temp / "bad.dat", content);
        auto bad = RunNotekart("records --file " + (temp / "bad.dat").string());
        EXPECT_EQ(bad.exitCode, 1) << content.size();
        // Exactly one newline means one line of message and no CSV header before it.
        EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
        EXPECT_NE(bad.output.find("is not a track record"), std::string::npos) << bad.output;
    }
    // Exit code 2 is for a misused command line; 1 is for a file that cannot be read as a record.
    EXPECT_EQ(RunNotekart("records --frames 3").exitCode, 2) << "an option of another mode";
    EXPECT_EQ(RunNotekart("records --file").exitCode, 2);
    auto missing = RunNotekart("records --file " + (temp / "none.dat").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("none.dat"), std::string::npos);
}

// A FIFO named on the command line once hung the command until a writer came;
// a link in the record folder is listed as the game sees it: no record.
TEST_F(RecordsCommand, APipeOrALinkIsNoRecordAndNeverHangs) {
    const auto fifo = temp / "pipe.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto run = RunNotekart("records --file " + fifo.string(), "timeout 20");  // 124 when it hangs
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output, "notekart: " + fifo.string() + " is not a track record: cannot open " + fifo.string() +
                              ": not a regular file\n");

    ASSERT_TRUE(store.Save({"Oval", 3, 5.0f, "Ann"}).ok());
    // The target is a good record, so the empty row for Link3.dat shows that the link itself is
    // refused, not its content.
    std::filesystem::create_symlink(Folder() + "/Oval3.dat", Folder() + "/Link3.dat");
    std::filesystem::create_symlink(fifo, Folder() + "/Pipe3.dat");
    auto list = RunNotekart("records --data-dir " + temp.path().string());
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_EQ(list.output,
              "file,track,laps,time,name\n"
              "Link3.dat,,0,,\n"
              "Oval3.dat,Oval,3,5,Ann\n"
              "Pipe3.dat,,0,,\n");
}

// Names and times from files anyone can write, as the listing prints them.
TEST_F(RecordsCommand, ControlCharactersOfEveryKindPrintAsAQuestionMarkAndTinyTimesAsNumbers) {
    struct Case {
        std::string name;
        float time;
        std::string line;  // after "Oval1.dat,Oval,1,"
    };
    // A control character prints as one question mark however many bytes encode it: NEL has two,
    // LS three. Other non-ASCII text passes unchanged. Literals such as "\x9b" "31m" are split
    // because a hex escape would swallow the digits after it. A time of 0.004 would round to 0 at
    // two decimals, so it prints with nine significant digits instead.
    const std::vector<Case> cases = {
        {"plain", 20.125f, "20.13,plain"},
        {"C0 \x01\x1b[2J and DEL \x7f", 1.0f, "1,C0 ??[2J and DEL ?"},
        {"NEL \xc2\x85 CSI \xc2\x9b" "31m", 1.0f, "1,NEL ? CSI ?31m"},
        {"LS \xe2\x80\xa8 RLO \xe2\x80\xae" "emaN", 1.0f, "1,LS ? RLO ?emaN"},
        {"\xc2\xa0no-break, \xc3\xa9t\xc3\xa9, \xe2\x99\xaa, \xf0\x9f\x8e\xb5", 1.0f,
         "1,\"\xc2\xa0no-break, \xc3\xa9t\xc3\xa9, \xe2\x99\xaa, \xf0\x9f\x8e\xb5\""},
        {"tiny", 1e-45f, "1.40129846e-45,tiny"},
        {"minus zero", -0.0f, "0,minus zero"},
        {"zero", 0.0f, "0,zero"},
        {"under a hundredth", 0.004f, "0.00400000019,under a hundredth"},
        {"a hundredth", 0.005f, ".01,a hundredth"},
        {"no time", TrackRecord::k_DefaultTime, ",no time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Save, not SaveIfBetter: every case overwrites Oval1.dat, also with a slower time than
        // the last, so the listing always has one row.
        ASSERT_TRUE(store.Save({"Oval", 1, c.time, c.name}).ok());
        auto run = RunNotekart("records --data-dir " + temp.path().string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "file,track,laps,time,name\nOval1.dat,Oval,1," + c.line + "\n");
    }
    // A record's strings are checked UTF-8; a file's name is any bytes, and a
    // byte that is no part of UTF-8 may be a C1 control to the terminal.
    std::filesystem::remove(Folder() + "/Oval1.dat");
    struct Name {
        std::string file, shown;
    };
    // Invalid bytes are replaced one by one, unlike the valid control characters above: the
    // overlong pair c0 bb, which would decode to a semicolon, gives two marks and the surrogate's
    // three bytes give three.
    for (const Name& n : {Name{"lone \x9b" "31m.dat", "lone ?31m.dat"}, Name{"cut \xc3.dat", "cut ?.dat"},
                          Name{"overlong \xc0\xbb.dat", "overlong ??.dat"},
                          Name{"surrogate \xed\xa0\x80.dat", "surrogate ???.dat"}}) {
        SCOPED_TRACE(n.shown);
        TempFolder::Write(Folder() + "/" + n.file, "");
        auto run = RunNotekart("records --data-dir " + temp.path().string());
        EXPECT_EQ(run.output, "file,track,laps,time,name\n" + n.shown + ",,0,,\n");
        // Removed so that the next listing again holds a single row.
        std::filesystem::remove(Folder() + "/" + n.file);
    }
}

}  // namespace
