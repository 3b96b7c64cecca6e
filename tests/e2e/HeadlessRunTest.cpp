/*
 * Runs the notekart program through RunNotekart with different command lines and judges each run
 * by its exit code and the text it printed. The fixture supplies a temp folder, which the tests
 * that run a scene or a race pass as the data folder. The race test also reads the log file left
 * there and compares it with the terminal output of a second, verbose run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;
using testing_support::RunNotekart;

class HeadlessRunTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    // Built from `folder`, so it must stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path dataDir = folder.path();
};

TEST_F(HeadlessRunTest, RunsTheSampleSceneForTheAskedFramesAndExitsZero) {
    ProcessRun run = RunNotekart("--headless --frames 120 --data-dir " + dataDir.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ran 120 frames"), std::string::npos) << run.output;
}

TEST_F(HeadlessRunTest, HelpAndVersion) {
    ProcessRun help = RunNotekart("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    EXPECT_NE(help.output.find("--verbose"), std::string::npos);
    ProcessRun version = RunNotekart("--version");
    EXPECT_EQ(version.exitCode, 0);
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(version.output.rfind("notekart ", 0), 0u) << version.output;
}

// A file that cannot be opened reads as an empty string, so the caller's checks on the text fail
// instead.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A race once printed about 400 lines of the game's chatter around its results.
TEST_F(HeadlessRunTest, TheTerminalShowsTheResultsAndTheLogFileKeepsEveryLine) {
    const std::string race = "--headless --singer --laps 1 --data-dir " + dataDir.string();
    ProcessRun quiet = RunNotekart(race);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_NE(quiet.output.find("best race ever "), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("lap 1 "), std::string::npos) << quiet.output;
    for (const char* chatter : {"Note is in tune!", "Coroutine called.", "Login failed"})
        EXPECT_EQ(quiet.output.find(chatter), std::string::npos) << chatter << "\n" << quiet.output;
    // Read before the verbose run, which gets the same data folder, so `log` holds what the quiet
    // race left.
    const std::string log = ReadFile(dataDir / "notekart.log");
    EXPECT_GT(Count(log, "Note is in tune!\n"), 10u) << "the texts stay, in the log file";
    EXPECT_NE(log.find("Coroutine called.\n"), std::string::npos);

    ProcessRun verbose = RunNotekart(race + " --verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    // Equal counts need both runs to play out alike, hence the shared `race` arguments.
    EXPECT_EQ(Count(verbose.output, "Note is in tune!\n"), Count(log, "Note is in tune!\n")) << "the same race";
    EXPECT_NE(verbose.output.find("Coroutine called."), std::string::npos);
    EXPECT_NE(verbose.output.find("best race ever "), std::string::npos);
}

TEST_F(HeadlessRunTest, BadArgumentsExitTwoWithOneClearLine) {
    ProcessRun run = RunNotekart("--headless --frames lots");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("lots"), std::string::npos) << run.output;
}

}  // namespace
