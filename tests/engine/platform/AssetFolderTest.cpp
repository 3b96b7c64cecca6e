// Where the game finds its tracks and sounds, on real folders laid out as an
// installed tree, a development build, and the ways those go wrong.
#include "engine/platform/AssetFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void MakeProgram(const fs::path& file) {
    fs::create_directories(file.parent_path());
    testing_support::TempFolder::Write(file, "#!/bin/sh\n");
}

void MakeAssets(const fs::path& folder) { fs::create_directories(folder / "tracks"); }

class AssetFolderTest : public ::testing::Test {
protected:
    testing_support::TempFolder root;
    fs::path Root() const { return root.path(); }
};

TEST_F(AssetFolderTest, AnInstalledTreeReadsShareNotekartBesideItsProgramsFolder) {
    // bin/ is what cmake --install lays out; games/ is where Debian keeps games.
    for (const std::string bin : {"bin", "games"}) {
        SCOPED_TRACE(bin);
        const fs::path prefix = Root() / ("prefix-" + bin);
        MakeProgram(prefix / bin / "notekart");
        MakeAssets(prefix / "share" / "notekart");
        // A build folder and source tree elsewhere never win over the tree's own files.
        MakeAssets(Root() / "src" / "assets");
        const auto found =
            engine::FindAssetFolder({prefix / bin / "notekart", Root() / "build", Root() / "src/assets"});
        ASSERT_TRUE(found) << found.error();
        EXPECT_TRUE(fs::equivalent(found.value(), prefix / "share" / "notekart"));
    }
}

TEST_F(AssetFolderTest, AProgramInTheBuildFolderReadsTheSourceTree) {
    MakeAssets(Root() / "src" / "assets");
    // The test programs sit deeper than the game itself: both are the build's,
    // however the build folder is spelt.
    for (const std::string program : {"build/notekart", "build/tests/app/test_app"})
        for (const std::string build : {"build", "build/", "src/../build"}) {
            SCOPED_TRACE(program + " in " + build);
            MakeProgram(Root() / program);
            const auto found = engine::FindAssetFolder({Root() / program, Root() / build, Root() / "src/assets"});
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(found.value(), Root() / "src" / "assets");
        }
}

TEST_F(AssetFolderTest, ALinkToTheProgramFindsTheFilesOfTheTreeItPointsInto) {
    // A tree unpacked in /opt with a link in ~/bin: the link's own folder has no share/notekart.
    MakeProgram(Root() / "opt/notekart/bin/notekart");
    MakeAssets(Root() / "opt/notekart/share/notekart");
    fs::create_directories(Root() / "home/bin");
    fs::create_symlink(Root() / "opt/notekart/bin/notekart", Root() / "home/bin/notekart");
    const auto found = engine::FindAssetFolder({Root() / "home/bin/notekart", Root() / "build", Root() / "src/assets"});
    ASSERT_TRUE(found) << found.error();
    EXPECT_TRUE(fs::equivalent(found.value(), Root() / "opt/notekart/share/notekart"));
}

TEST_F(AssetFolderTest, WithoutItsFilesTheErrorNamesEveryFolderLookedIn) {
    struct Case {
        std::string name;
        std::string program;
        std::vector<std::string> tried;
    };
    MakeAssets(Root() / "src" / "assets");
    // A folder named like the build but beside it is not inside it.
    for (const Case& c :
         {Case{"a program copied out of its tree", "elsewhere/bin/notekart", {"elsewhere/share/notekart"}},
          Case{"a sibling of the build folder", "build-old/notekart", {"share/notekart"}},
          Case{"a build whose sources moved", "build/notekart", {"share/notekart", "src/gone"}}}) {
        SCOPED_TRACE(c.name);
        MakeProgram(Root() / c.program);
        const fs::path sources = c.name == "a build whose sources moved" ? Root() / "src/gone" : Root() / "src/assets";
        const auto found = engine::FindAssetFolder({Root() / c.program, Root() / "build", sources});
        ASSERT_FALSE(found) << found.value().string();
        EXPECT_THAT(found.error(), HasSubstr("the game's data files (tracks, sounds) are missing: looked in "));
        for (const std::string& folder : c.tried) EXPECT_THAT(found.error(), HasSubstr((Root() / folder).string()));
    }
}

TEST_F(AssetFolderTest, AnAssetFolderWithoutTracksIsNotTheGamesFiles) {
    // An unrelated share/notekart (a user's own notes, an old leftover) is passed over.
    MakeProgram(Root() / "usr/bin/notekart");
    fs::create_directories(Root() / "usr/share/notekart/sounds");
    const auto found = engine::FindAssetFolder({Root() / "usr/bin/notekart", Root() / "build", Root() / "src/assets"});
    EXPECT_FALSE(found);
}

TEST(GameAssetFolder, ThisTestProgramOfTheBuildReadsTheRepositorysAssets) {
    const auto& folder = engine::GameAssetFolder();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_TRUE(fs::is_regular_file(folder.value() / "tracks" / "meadow.track"));
    EXPECT_EQ(engine::GameAssetPath("sounds"), folder.value() / "sounds");
}

}  // namespace
