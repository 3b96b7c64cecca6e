// The menu entry and the software centre's metadata, checked by the tools the
// desktops and the distributions check them with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ProcessRun;
using testing_support::RunCommand;

TEST(DesktopFilesTest, TheMenuEntryPassesDesktopFileValidate) {
    // A hint (three main categories: Game, Education and Music are all meant) is no error.
    const ProcessRun run = RunCommand("desktop-file-validate packaging/io.github.notekart.notekart.desktop");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("error:"))) << run.output;
}

TEST(DesktopFilesTest, TheMetainfoPassesAppstreamcliValidate) {
    // --no-net: the screenshot's address is checked for its form, not fetched.
    const ProcessRun run =
        RunCommand("appstreamcli validate --no-net --pedantic packaging/io.github.notekart.notekart.metainfo.xml");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A version raised in CMakeLists.txt without a word on what changed would ship
// a package whose software-centre page and changelog tell of an older release.
TEST(DesktopFilesTest, TheNewestReleaseNotesAreOfThisVersion) {
    struct Case {
        const char* file;
        std::string before;  // what stands before the newest release's version
        char after;          // and right after it
    };
    for (const Case& c : {Case{"packaging/io.github.notekart.notekart.metainfo.xml", "<release version=\"", '"'},
                          Case{"packaging/changelog", "notekart (", ')'}}) {
        SCOPED_TRACE(c.file);
        const std::string text = testing_support::TempFolder::Read(c.file);
        const std::size_t at = text.find(c.before);
        ASSERT_NE(at, std::string::npos) << "no release in " << c.file;
        const std::size_t start = at + c.before.size();
        EXPECT_EQ(text.substr(start, text.find(c.after, start) - start), NOTEKART_VERSION)
            << c.file << " has no notes for this version yet: add them above the others";
    }
}

}  // namespace
