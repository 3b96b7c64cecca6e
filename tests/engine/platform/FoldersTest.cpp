/*
 * Checks how the config and data folders are chosen and that a data folder can be created on disk.
 * The resolving tests pass ResolveAppFolders a fake variable lookup, so the HOME and XDG settings
 * of the machine do not decide the outcome. Without a usable HOME, the expected result comes from
 * the account's entry in the user database. PersistentDataFolder is tested separately in a
 * temporary folder, because creating it touches the disk while resolving is judged by the paths
 * alone.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <map>

#include "engine/platform/Folders.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::ResolveAppFolders;

engine::EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> vars) {
    // The lambda owns the map, so the lookup stays valid after this function returns. A missing
    // name gives nullopt while a variable set to nothing gives a present value, which keeps the
    // two cases apart for the resolver.
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(AppFoldersTest, FollowTheXdgRules) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* config;
        const char* data;
    };
    const Case cases[] = {
        {"home only", {{"HOME", "/home/ann"}}, "/home/ann/.config/notekart", "/home/ann/.local/share/notekart"},
        {"both XDG variables",
         {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
         "/cfg/notekart",
         "/dat/notekart"},
        {"config only", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/notekart", "/h/.local/share/notekart"},
        {"empty values are unset",
         {{"HOME", "/h"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
         "/h/.config/notekart",
         "/h/.local/share/notekart"},
        {"relative values are ignored",
         {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./dat"}},
         "/h/.config/notekart",
         "/h/.local/share/notekart"},
        {"no home needed when both are set",
         {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
         "/cfg/notekart",
         "/dat/notekart"},
    };
    for (const Case& c : cases) {
        auto folders = ResolveAppFolders(std::nullopt, FakeEnvironment(c.env));
        ASSERT_TRUE(folders.ok()) << c.what;
        EXPECT_EQ(folders->config, c.config) << c.what;
        EXPECT_EQ(folders->data, c.data) << c.what;
    }
}

TEST(AppFoldersTest, DataDirOptionMovesBothAndIsMadeAbsolute) {
    // Without the option these two XDG values would win, so a result under /cfg or /dat would show
    // that the option had been overruled.
    auto env = FakeEnvironment({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}});
    auto absolute = ResolveAppFolders(std::string("/tmp/nk"), env);
    ASSERT_TRUE(absolute.ok());
    EXPECT_EQ(absolute->config, "/tmp/nk");
    EXPECT_EQ(absolute->data, "/tmp/nk");

    auto relative = ResolveAppFolders(std::string("some/../dir"), env);
    ASSERT_TRUE(relative.ok());
    EXPECT_TRUE(relative->config.is_absolute());
    // The relative path is joined to the working directory and normalised as text: from /w,
    // "some/../dir" becomes /w/dir, and no folder named "some" has to exist.
    EXPECT_EQ(relative->config, (std::filesystem::current_path() / "dir").lexically_normal());
    EXPECT_EQ(relative->data, relative->config);

    EXPECT_FALSE(ResolveAppFolders(std::string(""), env).ok());
}

TEST(AppFoldersTest, WithoutHomeFallsBackToTheUserDatabase) {
    auto folders = ResolveAppFolders(std::nullopt, FakeEnvironment({}));
    // getpwuid returns static storage that a later call may overwrite, so the entry is fetched
    // after ResolveAppFolders has run.
    const passwd* account = ::getpwuid(::getuid());
    if (!account || !account->pw_dir || account->pw_dir[0] == '\0') {
        // An account without an entry (some containers): no folder can be found.
        ASSERT_FALSE(folders.ok());
        EXPECT_NE(folders.error().find("--data-dir"), std::string::npos) << folders.error();
        return;
    }
    ASSERT_TRUE(folders.ok()) << folders.error();
    EXPECT_EQ(folders->config, std::filesystem::path(account->pw_dir) / ".config/notekart");
    EXPECT_EQ(folders->data, std::filesystem::path(account->pw_dir) / ".local/share/notekart");
}

TEST(AppFoldersTest, ARelativeHomeIsIgnoredLikeARelativeXdgValue) {
    for (const char* home : {"", "ann", "./ann", "../home/ann"}) {
        SCOPED_TRACE(home);
        auto withRelative = ResolveAppFolders(std::nullopt, FakeEnvironment({{"HOME", home}}));
        // The run without HOME is the yardstick: a relative HOME must succeed or fail just as it
        // does, whatever account runs the test.
        auto withNone = ResolveAppFolders(std::nullopt, FakeEnvironment({}));
        ASSERT_EQ(withRelative.ok(), withNone.ok());
        if (!withNone.ok()) continue;
        EXPECT_EQ(withRelative->config, withNone->config);
        EXPECT_TRUE(withRelative->config.is_absolute());
        EXPECT_TRUE(withRelative->data.is_absolute());
    }
}

TEST(PersistentDataFolderTest, EnsureExistsCreatesNestedFoldersAndReportsAFileInTheWay) {
    testing_support::TempFolder temp;
    engine::PersistentDataFolder folder(temp / "a/b/notekart");
    EXPECT_FALSE(std::filesystem::exists(folder.path()));
    EXPECT_TRUE(folder.EnsureExists().ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
    EXPECT_TRUE(folder.EnsureExists().ok());  // again: nothing to do

    testing_support::TempFolder::Write(temp / "file", "x");
    // The parent of this folder is a plain file, so no folder can be made below it.
    engine::PersistentDataFolder blocked(temp / "file/sub");
    auto made = blocked.EnsureExists();
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.error().find("file/sub"), std::string::npos) << made.error();
}

}  // namespace
