// The log file keeps every line and stays bounded; the terminal gets only
// the levels asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// A file that cannot be opened gives an empty vector, and a last line without a newline is
// returned like the others.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// "line 000123 ....": numbered, so a lost line between the files shows.
std::string Numbered(int n) {
    // The number has six digits up to 999999, so within that range the lines are equally long: 12
    // characters of prefix and 90 dots, 102 in total.
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %06d ", n);
    return buf + std::string(90, '.');
}

// Skips the five characters of "line " and reads the six digits; stoi works in base ten, so
// "000123" gives 123.
int NumberOf(const std::string& line) { return std::stoi(line.substr(5, 6)); }

TEST(LogFileTest, AFullLogBecomesDotOneAndANewOneStartsWithNoLineLost) {
    testing_support::TempFolder temp;
    const auto path = temp.path() / "notekart.log";
    const auto previous = temp.path() / "notekart.log.1";
    LogCapture quiet;
    ASSERT_TRUE(Log::SetLogFile(path.string()));
    // Two and a half caps' worth: the file turns over twice.
    const std::uintmax_t lineBytes = Numbered(0).size() + 1;
    // Each line costs 103 bytes on disk, its 102 characters and a newline, so the count is two and
    // a half caps divided by 103, rounded down.
    const int count = static_cast<int>(Log::kLogFileCap * 5 / 2 / lineBytes);
    for (int i = 0; i < count; ++i) Log::Info(Numbered(i));
    Log::SetLogFile("");

    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(path), Log::kLogFileCap);
    EXPECT_LE(std::filesystem::file_size(previous), Log::kLogFileCap + lineBytes);
    // Together with the upper bound above, this fixes the moment of the turn: the old file has
    // reached the cap, and passes it by one line at most.
    EXPECT_GE(std::filesystem::file_size(previous), Log::kLogFileCap);
    const auto now = LinesOf(path);
    const auto before = LinesOf(previous);
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(NumberOf(now.back()), count - 1) << "the latest line is kept";
    // The second turn replaces the first old file, so the earliest lines are gone by now. What can
    // be checked is the seam between the two files that remain, where the numbers must follow on
    // directly.
    EXPECT_EQ(NumberOf(now.front()), NumberOf(before.back()) + 1) << "no line lost at the turn";
    EXPECT_EQ(now.back(), Numbered(count - 1)) << "lines stay byte for byte";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2) << "one old file, no more";
}

TEST(LogFileTest, ALogLeftFullByTheLastRunIsMovedAsideAtOpening) {
    testing_support::TempFolder temp;
    const auto path = temp.path() / "notekart.log";
    {
        // The inner scope closes the stream, so the bytes are on disk before SetLogFile looks at
        // the file.
        std::ofstream full(path);
        full << std::string(Log::kLogFileCap, 'x');
    }
    LogCapture quiet;
    ASSERT_TRUE(Log::SetLogFile(path.string()));
    Log::Info("first of this run");
    Log::SetLogFile("");
    EXPECT_EQ(LinesOf(path), std::vector<std::string>{"first of this run"});
    // The size is unchanged, so a file of exactly the cap already counts as full and the new line
    // went to a fresh file.
    EXPECT_EQ(std::filesystem::file_size(temp.path() / "notekart.log.1"), Log::kLogFileCap);
}

TEST(LogFileTest, TheTerminalGetsTheLevelsAskedForAndTheFileGetsEveryLine) {
    testing_support::TempFolder temp;
    const auto terminal = temp.path() / "stderr.txt";
    const auto path = temp.path() / "notekart.log";
    ASSERT_TRUE(Log::SetLogFile(path.string()));
    // Flushed before descriptor 2 is redirected, so that text still buffered goes to the real
    // terminal and not into the file under test.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    // The level is a lower bound that includes itself: Warning lets warnings and errors through
    // and holds back the Info line that follows.
    Log::SetStderrLevel(LogLevel::Warning);
    Log::Info("Note is in tune!");
    Log::Warning("careful");
    Log::Error("broken");
    Log::SetStderrLevel(LogLevel::Info);
    Log::Info("verbose again");
    // Must come before descriptor 2 is put back, or buffered lines would miss stderr.txt.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    Log::SetLogFile("");
    EXPECT_EQ(LinesOf(terminal), (std::vector<std::string>{"warning: careful", "error: broken", "verbose again"}));
    EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"Note is in tune!", "warning: careful", "error: broken",
                                                        "verbose again"}));
}

}  // namespace
