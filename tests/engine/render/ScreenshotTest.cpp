// `notekart --screenshot`, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;

ProcessRun Notekart(const std::string& envPrefix, const std::string& args) {
    return testing_support::RunNotekart(args, envPrefix);
}

// Width and height from a PNG's header (signature, then the IHDR chunk).
bool PngSize(const std::filesystem::path& path, unsigned& w, unsigned& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

class ScreenshotTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::filesystem::path dir = folder.path();
};

TEST_F(ScreenshotTest, WritesAPngOfTheWindowSize) {
    const char* display = std::getenv("DISPLAY");
    if (!(display && *display) && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run";
    const auto png = dir / "shot.png";
    ProcessRun run = Notekart("", "--screenshot " + png.string() + " --frames 3 --data-dir " + dir.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, w, h)) << run.output;
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 720u);
    EXPECT_NE(run.output.find("1280x720"), std::string::npos) << run.output;

    ProcessRun bad = Notekart("", "--screenshot " + (dir / "no" / "such" / "dir.png").string() + " --frames 1");
    EXPECT_EQ(bad.exitCode, 1) << "a picture that cannot be written is a failure";
    EXPECT_NE(bad.output.find("could not write"), std::string::npos) << bad.output;
}

// A full disk once gave "wrote" and exit 0 with a torn picture: stb's writer
// checks neither its writes nor the close. /dev/full fails every write with
// "no space left", as a full disk does.
TEST_F(ScreenshotTest, AFullDiskIsAFailureInOneLine) {
    const char* display = std::getenv("DISPLAY");
    if (!(display && *display) && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run";
    // A file size limit of 0 fails every write to a file as a full disk does
    // (EFBIG; the signal that would end the program is ignored).
    const auto png = dir / "shot.png";
    testing_support::TempFolder::Write(png, "the earlier picture");
    ProcessRun full = Notekart("trap '' XFSZ; ulimit -f 0;",
                               "--screenshot " + png.string() + " --frames 1 --data-dir " + dir.string());
    EXPECT_EQ(full.exitCode, 1) << full.output;
    EXPECT_EQ(full.output.find("wrote"), std::string::npos) << full.output;
    EXPECT_NE(full.output.find("could not write the picture: cannot write " + png.string() + ": File too large"),
              std::string::npos)
        << full.output;
    EXPECT_EQ(testing_support::TempFolder::Read(png), "the earlier picture") << "a torn picture replaced it";

    // A device is no picture file: refused in one line, never written into
    // (by way of a link, so that a regression replaces the link, not the device).
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto device = dir / "full";
    std::filesystem::create_symlink("/dev/full", device);
    ProcessRun refused = Notekart("", "--screenshot " + device.string() + " --frames 1 --data-dir " + dir.string());
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("could not write the picture: cannot replace " + device.string() +
                                  ": not a regular file"),
              std::string::npos)
        << refused.output;
    EXPECT_TRUE(std::filesystem::is_symlink(device));
}

// A headless run draws nothing: --screenshot there once exited 0 with no file.
TEST_F(ScreenshotTest, AHeadlessScreenshotIsRefusedInOneLine) {
    const auto png = dir / "shot.png";
    ProcessRun run = Notekart("", "--headless --screenshot " + png.string() + " --data-dir " + dir.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("cannot take a screenshot"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(png));
}

// DISPLAY naming a server that is not there once fell into SDL's invisible
// offscreen driver, drawing on every core for nobody. It is no display.
TEST_F(ScreenshotTest, ADisplayThatCannotBeOpenedRunsHeadlessAsWithoutOne) {
    const std::string deadDisplay = "env -u WAYLAND_DISPLAY DISPLAY=:9999";
    ProcessRun run = Notekart(deadDisplay, "--frames 5 --data-dir " + dir.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("running headless instead"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ran 5 frames"), std::string::npos) << run.output;

    // And a driver forced by hand is refused just the same.
    ProcessRun forced = Notekart("SDL_VIDEODRIVER=offscreen", "--frames 5 --data-dir " + dir.string());
    ASSERT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_NE(forced.output.find("no display could be opened"), std::string::npos) << forced.output;
    EXPECT_NE(forced.output.find("ran 5 frames"), std::string::npos) << forced.output;
}

TEST_F(ScreenshotTest, WithoutADisplayThePlainRunSaysSoInOneLineAndRunsHeadless) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";
    ProcessRun run = Notekart(noDisplay, "--frames 5 --data-dir " + dir.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto firstLineEnd = run.output.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_NE(run.output.substr(0, firstLineEnd).find("running headless instead"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ran 5 frames"), std::string::npos) << run.output;
    // Besides, the one warning: a headless run has no microphone.
    EXPECT_NE(run.output.find("No microphone"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 3) << run.output;
    // --verbose adds one line each: the web high-score board is off (this
    // folder has no services.json), the games service stand-in's sign-in and
    // the push stand-in's answer.
    ProcessRun verbose = Notekart(noDisplay, "--frames 5 --verbose --data-dir " + dir.string());
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("web high-score board off: no "), std::string::npos) << verbose.output;
    EXPECT_NE(verbose.output.find("Login failed"), std::string::npos) << verbose.output;
    EXPECT_NE(verbose.output.find("Push notification permission prompt response: False"), std::string::npos)
        << verbose.output;
    EXPECT_EQ(std::count(verbose.output.begin(), verbose.output.end(), '\n'), 6) << verbose.output;

    // A screenshot cannot be taken headless: a clear failure, and no file.
    const auto png = dir / "shot.png";
    ProcessRun shot = Notekart(noDisplay, "--screenshot " + png.string());
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_NE(shot.output.find("cannot take a screenshot"), std::string::npos) << shot.output;
    EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
