#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct ProcessResult {
    int exitCode;
    std::string output;  // stdout and stderr together
};

ProcessResult RunNotekart(const std::string& args) {
    std::string command = std::string(NOTEKART_EXE) + " " + args + " 2>&1";
    ProcessResult run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) run.output += buf.data();
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class HeadlessRunTest : public ::testing::Test {
protected:
    std::filesystem::path dataDir;
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("notekart_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }
};

TEST_F(HeadlessRunTest, RunsTheSampleSceneForTheAskedFramesAndExitsZero) {
    ProcessResult run = RunNotekart("--headless --frames 120 --data-dir " + dataDir.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ran 120 frames"), std::string::npos) << run.output;
}

TEST_F(HeadlessRunTest, HelpAndVersion) {
    ProcessResult help = RunNotekart("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    ProcessResult version = RunNotekart("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("notekart ", 0), 0u) << version.output;
}

TEST_F(HeadlessRunTest, BadArgumentsExitTwoWithOneClearLine) {
    ProcessResult run = RunNotekart("--headless --frames lots");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("lots"), std::string::npos) << run.output;
}

}  // namespace
