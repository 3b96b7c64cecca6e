#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;
using testing_support::RunNotekart;

class HeadlessRunTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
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
    ProcessRun version = RunNotekart("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("notekart ", 0), 0u) << version.output;
}

TEST_F(HeadlessRunTest, BadArgumentsExitTwoWithOneClearLine) {
    ProcessRun run = RunNotekart("--headless --frames lots");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("lots"), std::string::npos) << run.output;
}

}  // namespace
