// The game as `cmake --install` lays it out, in a temp prefix: the files where
// a packaged game keeps them, and a tree that still runs a race after it is
// moved, because the game finds its files from its own executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;
using testing_support::RunCommand;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The width and height a PNG's header says (0, 0 when it is not a PNG).
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    auto word = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return {word(16), word(20)};
}

class InstalledTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ProcessRun install =
            RunCommand(std::string(NOTEKART_CMAKE) + " --install " + Quoted(NOTEKART_BUILD_FOLDER) + " --prefix " +
                       Quoted(folder / "installed"));
        ASSERT_EQ(install.exitCode, 0) << install.output;
    }

    testing_support::TempFolder folder;
};

TEST_F(InstalledTreeTest, LaysOutTheFilesWhereAPackagedGameKeepsThem) {
    const fs::path p = folder / "installed";
    for (const char* file :
         {NOTEKART_BINDIR "/notekart", "share/notekart/tracks/meadow.track", "share/notekart/sounds/engine_intake.wav",
          "share/applications/io.github.notekart.notekart.desktop",
          "share/metainfo/io.github.notekart.notekart.metainfo.xml",
          "share/icons/hicolor/scalable/apps/io.github.notekart.notekart.svg", "share/man/man6/notekart.6.gz",
          "share/doc/notekart/README.md", "share/doc/notekart/copyright", "share/doc/notekart/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(p / file)) << file;
    EXPECT_NE(fs::status(p / NOTEKART_BINDIR / "notekart").permissions() & fs::perms::others_exec, fs::perms::none);
    // Each PNG is drawn at its folder's size: a desktop scales a wrong one and blurs it.
    for (int size : {48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const fs::path png = p / ("share/icons/hicolor/" + side + "x" + side + "/apps/io.github.notekart.notekart.png");
        EXPECT_EQ(PngSize(png), std::make_pair(size, size)) << png;
    }
}

TEST_F(InstalledTreeTest, AMovedTreeStillRunsARaceOnItsOwnFiles) {
    fs::rename(folder / "installed", folder / "moved");
    const fs::path game = folder / "moved" / NOTEKART_BINDIR / "notekart";

    const ProcessRun version = RunCommand(Quoted(game) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "notekart " NOTEKART_VERSION "\n");

    const ProcessRun race =
        RunCommand(Quoted(game) + " --headless --singer --laps 1 --data-dir " + Quoted(folder / "data"));
    EXPECT_EQ(race.exitCode, 0) << race.output;
    EXPECT_THAT(race.output, HasSubstr("\nbest race ever ")) << "the race was run to its end";
    // The engine's stroke sounds came with the tree too: a missing one is a warning.
    EXPECT_THAT(race.output, Not(HasSubstr("EngineAudio:")));

    // The track it drove is the moved tree's: spoilt there, the next race says so
    // (and not one of the source tree, which this machine also has).
    const fs::path track = folder / "moved" / "share" / "notekart" / "tracks" / "meadow.track";
    testing_support::TempFolder::Write(track, testing_support::TempFolder::Read(track) + "point x\n");
    const ProcessRun spoilt = RunCommand(Quoted(game) + " --headless --singer --laps 1 --max-seconds 5 --data-dir " +
                                         Quoted(folder / "data"));
    EXPECT_THAT(spoilt.output, HasSubstr("track: " + track.string() + ":")) << spoilt.output;
}

TEST_F(InstalledTreeTest, WithoutItsDataFilesTheGameSaysWhereItLookedInOneLine) {
    const fs::path game = folder / "installed" / NOTEKART_BINDIR / "notekart";
    fs::remove_all(folder / "installed" / "share" / "notekart");
    const ProcessRun run = RunCommand(Quoted(game) + " --headless --frames 1 --data-dir " + Quoted(folder / "data"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "notekart: the game's data files (tracks, sounds) are missing: looked in " +
                              (folder / "installed" / "share" / "notekart").string() + "\n");
    // What needs no track still works: a player can still ask which version is broken.
    EXPECT_EQ(RunCommand(Quoted(game) + " --version").exitCode, 0);
}

}  // namespace
