// The menu entry and the software centre's metadata, checked by the tools the
// desktops and the distributions check them with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"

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
    const std::string file = std::string(NOTEKART_PACKAGING_OUT) + "/io.github.notekart.notekart.metainfo.xml";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const ProcessRun run = RunCommand("appstreamcli validate --no-net --pedantic '" + file + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
