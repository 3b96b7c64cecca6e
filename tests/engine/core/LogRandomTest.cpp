/*
 * Checks what the log hands to its listeners and files, and how random numbers are supplied to the
 * engine. The log tests send lines through the static Log calls, then read them back from a
 * LogCapture or from disk. The random tests set up a RandomSources with a script or a seed, then
 * draw through the sources it gives out. Log settings belong to the process, not to a test, so a
 * test that sets a log file also has to let go of it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

TEST(LogTest, LinesArriveExactlyAsWrittenTrailingSpacesIncluded) {
    LogCapture capture;
    Log::Info("Note is slightly flat! ");
    Log::Warning("Forward values set for C#");
    Log::Error("x");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (LogCapture::Line{LogLevel::Info, "Note is slightly flat! "}));
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    // The captured text is bare, with the level kept beside it; the "warning: " prefix seen in the
    // log file is not part of it.
    EXPECT_EQ(capture.texts(LogLevel::Error), std::vector<std::string>{"x"});
}

TEST(LogTest, LogFileGetsEveryLine) {
    auto path = std::filesystem::temp_directory_path() / ("notekart_log_" + std::to_string(::getpid()) + ".log");
    // The process id keeps parallel runs apart, and removing a leftover of that name makes sure
    // the two lines read below come from this run.
    std::filesystem::remove(path);
    LogCapture quiet;
    ASSERT_TRUE(Log::SetLogFile(path.string()));
    Log::Info("Note is in tune!");
    Log::Warning("careful");
    Log::SetLogFile("");
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "Note is in tune!");
    EXPECT_EQ(b, "warning: careful");
    std::filesystem::remove(path);
}

// A named pipe in the log file's place once hung the start (opening it for
// writing waits for a reader). Only a regular file becomes the log; the test
// runs in a child with a time limit so that a hang fails instead of sticking.
TEST(LogTest, ALogFileThatIsAPipeOrAFolderIsRefusedWithoutBlocking) {
    testing_support::TempFolder temp;
    const auto fifo = temp / "notekart.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(temp / "folder.log");
    int child = testing_support::InChildProcess([&] {
        ::alarm(10);
        // The folder is tried only if the pipe was refused, and exit code 0 needs both refusals.
        // _exit then leaves the child without running the exit handlers it inherited from the test
        // program.
        bool refused = !Log::SetLogFile(fifo.string()) && !Log::SetLogFile((temp / "folder.log").string());
        ::_exit(refused ? 0 : 1);
    });
    EXPECT_EQ(child, 0);
    // Refusing must also leave the pipe where it was, neither replaced nor moved aside.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(RandomTest, ScriptedDrawsComeBackInOrderThroughEveryNewSource) {
    RandomSources sources;
    // The sources share one script and its position: two separate new sources and the shared one
    // take 1, 0 and 6 in turn, which leaves nothing over.
    auto script = std::make_shared<ScriptedRandom>(ScriptedRandom{1, 0, 6});
    sources.UseScript(script);
    EXPECT_EQ(sources.NewSource()->Range(0, 2), 1);
    EXPECT_EQ(sources.NewSource()->Range(0, 7), 0);
    EXPECT_EQ(sources.shared().Range(0, 7), 6);
    EXPECT_EQ(script->remaining(), 0u);
}

TEST(RandomTest, SameSeedSameSequenceAndDrawsStayInRange) {
    RandomSources a, b;
    a.UseSeed(42);
    b.UseSeed(42);
    std::vector<int> da, db;
    for (int i = 0; i < 200; ++i) {
        // A new source is made for each draw, so this compares the series of sources that grows
        // from the seed, not just one source's sequence. The range is half open: -3 can come up, 4
        // cannot.
        da.push_back(a.NewSource()->Range(-3, 4));
        db.push_back(b.NewSource()->Range(-3, 4));
    }
    EXPECT_EQ(da, db);
    for (int v : da) {
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
    }
    EXPECT_EQ(a.shared().Range(5, 5), 5);  // empty range gives its lower end
}

}  // namespace
