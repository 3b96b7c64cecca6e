// The singer's races leave the player's data alone: run the real executable
// with a home folder and a temp folder of the test's own, and look at what
// is left in them afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScratchProfile.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;
using testing_support::RunNotekart;

std::vector<std::string> Contents(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) found.push_back(e.path().string());
    return found;
}

class ScratchProfileTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::filesystem::path home = folder.path() / "home";
    std::filesystem::path tmp = folder.path() / "tmp";
    void SetUp() override {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(tmp);
    }
    // The player's home, XDG folders at their defaults under it, and no display.
    std::string Environment() const {
        return "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME=" + home.string() +
               " TMPDIR=" + tmp.string();
    }
};

TEST_F(ScratchProfileTest, ASingersRaceWritesNothingUnderHomeAndRemovesItsScratchFolder) {
    ProcessRun run = RunNotekart("--headless --singer --laps 1", Environment());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("best race ever "), std::string::npos) << run.output;
    EXPECT_EQ(Contents(home), std::vector<std::string>{}) << "the player's data is untouched";
    EXPECT_EQ(Contents(tmp), std::vector<std::string>{}) << "the scratch profile is gone at exit";

    // A folder named on the command line is kept: the next race there sees the record.
    const auto kept = folder.path() / "kept";
    ASSERT_EQ(RunNotekart("--headless --singer --laps 1 --data-dir " + kept.string(), Environment()).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(kept / "BinaryTrackRecordData"));
    EXPECT_EQ(Contents(home), std::vector<std::string>{});
}

// The demo plays in the window and stores its choices as a player's would:
// into its scratch profile. Needs a display (the suite runs under Xvfb).
TEST_F(ScratchProfileTest, TheDemoInTheWindowLeavesThePlayersFoldersAlone) {
    const char* display = std::getenv("DISPLAY");
    if (!(display && *display)) GTEST_SKIP() << "no display; run under xvfb-run";
    const std::string environment = "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME SDL_AUDIODRIVER=dummy HOME=" +
                                    home.string() + " TMPDIR=" + tmp.string();
    ProcessRun run = RunNotekart("--demo --windowed --frames 60", environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(home / ".config" / "notekart"));
    EXPECT_FALSE(std::filesystem::exists(home / ".local" / "share" / "notekart"));
    for (const auto& left : Contents(tmp))
        EXPECT_EQ(left.find("notekart"), std::string::npos) << left << " outlived the run";
}

// The first command a newcomer types, on a machine without a display.
TEST_F(ScratchProfileTest, WithoutADisplayAndOptionsTheSingerRacesAndTheLastLineSaysHowToPlay) {
    ProcessRun run = RunNotekart("", Environment());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("running headless instead"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nlap 1 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nbest race ever "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("of game time"), std::string::npos) << "not frames of a menu: " << run.output;
    const auto lastLine = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
    EXPECT_NE(lastLine.find("to play yourself, start notekart where a display is available"), std::string::npos)
        << lastLine;
    EXPECT_EQ(Contents(home), std::vector<std::string>{}) << "the singer's race is not the player's";
    EXPECT_EQ(Contents(tmp), std::vector<std::string>{});
}

TEST(ScratchProfileChoice, OnlyTheSingersRacesWithoutADataFolderUseOne) {
    const struct {
        std::vector<std::string> args;
        bool scratch;
    } cases[] = {
        {{"--headless", "--singer"}, true},
        {{"--demo"}, true},
        {{"--headless", "--singer", "--data-dir", "/tmp/kept"}, false},
        {{"--demo", "--data-dir", "/tmp/kept"}, false},
        // The player's own voice, recorded: the player's races.
        {{"--headless", "--mic-file", "take.wav"}, false},
        {{}, false},
        {{"--headless", "--frames", "10"}, false},
    };
    for (const auto& c : cases) {
        auto options = app::ParseCommandLine(c.args);
        ASSERT_TRUE(options.ok()) << options.error();
        EXPECT_EQ(app::NeedsScratchProfile(*options), c.scratch) << testing::PrintToString(c.args);
    }
}

TEST(ScratchProfileChoice, TheFolderIsFreshAndGoesWithTheProfile) {
    std::filesystem::path path;
    {
        auto a = app::ScratchProfile::Create();
        auto b = app::ScratchProfile::Create();
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_NE(a->path(), b->path());
        EXPECT_TRUE(std::filesystem::is_empty(a->path()));
        path = a->path();
        std::filesystem::create_directories(path / "BinaryTrackRecordData");
        app::ScratchProfile moved(std::move(a.value()));
        EXPECT_EQ(moved.path(), path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
