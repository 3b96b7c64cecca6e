#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using testing_support::TempFolder;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using testing_support::InChildProcess;

class PreferenceStoreTest : public ::testing::Test {
protected:
    TempFolder temp;
    LogCapture log;
    std::filesystem::path file = temp / "config/notekart/preferences.json";

    std::vector<std::filesystem::path> FilesInFolder() const {
        std::vector<std::filesystem::path> names;
        for (auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PreferenceStoreTest, MissingFileIsAnEmptyStoreAndNoWarning) {
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), 0);
    EXPECT_EQ(store.GetString("tuningvalue", "440"), "440");
    EXPECT_FALSE(store.HasKey("LapsCompleted"));
    EXPECT_THAT(log.texts(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing written before a save
}

TEST_F(PreferenceStoreTest, ValuesSurviveIntoAFreshProcessOnTheSameFolder) {
    int child = InChildProcess([&] {
        PreferenceStore store(file);
        store.SetInt("optionvalue", 3);
        store.SetInt("negative", INT_MIN);
        store.SetInt("large", INT_MAX);
        store.SetString("tuningvalue", "442");
        store.SetString("displayname", "Zoë \"the voice\" \\ ♪");
        store.SetString("empty", "");
        ::_exit(store.Save().ok() ? 0 : 1);
    });
    ASSERT_EQ(child, 0);

    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("optionvalue", 0), 3);
    EXPECT_EQ(store.GetInt("negative", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("large", 0), INT_MAX);
    EXPECT_EQ(store.GetString("tuningvalue", "440"), "442");
    EXPECT_EQ(store.GetString("displayname", ""), "Zoë \"the voice\" \\ ♪");
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(PreferenceStoreTest, IntsAndStringsStayDistinctTypes) {
    {
        PreferenceStore store(file);
        store.SetString("number", "3");
        store.SetInt("text", 7);
        ASSERT_TRUE(store.Save().ok());
    }
    PreferenceStore store(file);
    // A string that looks like a number is not an int, and an int is not a string.
    EXPECT_EQ(store.GetInt("number", -1), -1);
    EXPECT_EQ(store.GetString("number", "x"), "3");
    EXPECT_EQ(store.GetString("text", "x"), "x");
    EXPECT_EQ(store.GetInt("text", -1), 7);
    // A later set of the other type replaces the value.
    store.SetInt("number", 4);
    EXPECT_EQ(store.GetInt("number", -1), 4);
    EXPECT_EQ(store.GetString("number", "x"), "x");
    // The file says which is which, readably.
    EXPECT_THAT(TempFolder::Read(file), HasSubstr("\"number\": \"3\""));
    EXPECT_THAT(TempFolder::Read(file), HasSubstr("\"text\": 7"));
}

TEST_F(PreferenceStoreTest, ACrashBetweenWriteAndRenameLeavesThePreviousValues) {
    {
        PreferenceStore store(file);
        store.SetInt("optionvalue", 2);
        store.SetString("tuningvalue", "441");
        ASSERT_TRUE(store.Save().ok());
    }
    const std::string before = TempFolder::Read(file);

    // The child writes the new values aside, then dies before it can rename.
    int child = InChildProcess([&] {
        PreferenceStore store(file);
        store.SetInt("optionvalue", 5);
        store.SetString("tuningvalue", "450");
        store.SetBeforeRenameHookForTesting([] { ::_exit(42); });
        (void)store.Save();
        ::_exit(0);
    });
    ASSERT_EQ(child, 42);
    EXPECT_EQ(TempFolder::Read(file), before);
    auto leftover = file;
    leftover += ".tmp";
    ASSERT_TRUE(std::filesystem::exists(leftover));

    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("optionvalue", 0), 2);
    EXPECT_EQ(store.GetString("tuningvalue", ""), "441");
    EXPECT_FALSE(std::filesystem::exists(leftover));
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr("interrupted"));

    // And the next save works as usual.
    store.SetInt("optionvalue", 6);
    ASSERT_TRUE(store.Save().ok());
    EXPECT_EQ(PreferenceStore(file).GetInt("optionvalue", 0), 6);
    EXPECT_EQ(FilesInFolder(), std::vector<std::filesystem::path>{"preferences.json"});
}

TEST_F(PreferenceStoreTest, ACrashDuringTheVeryFirstSaveLeavesAnEmptyStore) {
    int child = InChildProcess([&] {
        PreferenceStore store(file);
        store.SetInt("LapsCompleted", 1);
        store.SetBeforeRenameHookForTesting([] { ::_exit(42); });
        (void)store.Save();
    });
    ASSERT_EQ(child, 42);
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferenceStoreTest, ACorruptFileIsKeptAsideReportedAndTheGameGoesOnWithDefaults) {
    struct Case {
        const char* what;
        const char* content;
    };
    const Case cases[] = {
        {"half-written JSON", "{\"format\": 1, \"preferences\": {\"optionvalue\": 3"},
        {"not JSON at all", "\x01\x02 binary garbage"},
        {"empty file", ""},
        {"an array", "[1, 2, 3]"},
        {"no preferences object", "{\"format\": 1}"},
        {"preferences not an object", "{\"format\": 1, \"preferences\": [\"a\"]}"},
        {"a newer format", "{\"format\": 2, \"preferences\": {}}"},
        {"a float value", "{\"format\": 1, \"preferences\": {\"optionvalue\": 3.5}}"},
        {"a value beyond int", "{\"format\": 1, \"preferences\": {\"optionvalue\": 4294967296}}"},
        {"a huge unsigned value", "{\"format\": 1, \"preferences\": {\"optionvalue\": 18446744073709551615}}"},
        {"a boolean value", "{\"format\": 1, \"preferences\": {\"tunerenabled\": true}}"},
        {"a nested value", "{\"format\": 1, \"preferences\": {\"notec\": {\"v\": 1}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        TempFolder::Write(file, c.content);
        log.Clear();

        PreferenceStore store(file);
        EXPECT_EQ(store.GetInt("optionvalue", 0), 0);
        EXPECT_FALSE(store.HasKey("optionvalue"));
        auto aside = file;
        aside += ".corrupt";
        EXPECT_EQ(TempFolder::Read(aside), c.content);
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
        EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr(aside.string()));

        // The game carries on: the next save writes a good file and leaves the kept copy alone.
        store.SetInt("optionvalue", 1);
        ASSERT_TRUE(store.Save().ok());
        EXPECT_EQ(PreferenceStore(file).GetInt("optionvalue", 0), 1);
        EXPECT_EQ(TempFolder::Read(aside), c.content);
    }
}

TEST_F(PreferenceStoreTest, ALaterCorruptFileNeverOverwritesAnEarlierKeptCopy) {
    std::filesystem::create_directories(file.parent_path());
    TempFolder::Write(file, "first");
    { PreferenceStore store(file); }
    TempFolder::Write(file, "second");
    { PreferenceStore store(file); }
    TempFolder::Write(file, "third");
    { PreferenceStore store(file); }
    EXPECT_EQ(TempFolder::Read(temp / "config/notekart/preferences.json.corrupt"), "first");
    EXPECT_EQ(TempFolder::Read(temp / "config/notekart/preferences.json.corrupt-2"), "second");
    EXPECT_EQ(TempFolder::Read(temp / "config/notekart/preferences.json.corrupt-3"), "third");
}

TEST_F(PreferenceStoreTest, AFailedSaveIsReportedAndKeepsTheValuesInMemory) {
    // A plain file where the folder should be: the save cannot even start.
    std::filesystem::create_directories(temp.path());
    TempFolder::Write(temp / "config", "in the way");
    PreferenceStore store(file);
    store.SetInt("LapsCompleted", 4);
    auto saved = store.Save();
    ASSERT_FALSE(saved.ok());
    EXPECT_THAT(saved.error(), HasSubstr("config"));
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr("could not save"));
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), 4);

    // Once the way is clear the same store saves.
    std::filesystem::remove(temp / "config");
    ASSERT_TRUE(store.Save().ok());
    EXPECT_EQ(PreferenceStore(file).GetInt("LapsCompleted", 0), 4);
}

TEST_F(PreferenceStoreTest, AHandEditedFileIsRead) {
    std::filesystem::create_directories(file.parent_path());
    TempFolder::Write(file,
                      "{ \"preferences\": { \"tuningvalue\": \"abc\", \"notec\": 2, \"LapsCompleted\": -1 },\n"
                      "  \"format\": 1 }\n");
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("tuningvalue", "440"), "abc");  // reaches its reader unchanged
    EXPECT_EQ(store.GetInt("notec", 0), 2);
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), -1);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(PreferenceStoreTest, AStoreInMemorySavesNowhere) {
    PreferenceStore store;
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Save().ok());
    EXPECT_EQ(store.GetInt("a", 0), 1);
    EXPECT_FALSE(store.file().has_value());
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace

namespace {

TEST_F(PreferenceStoreTest, AFolderWhereTheFileShouldBeIsReportedAndLeftAlone) {
    std::filesystem::create_directories(file);
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("optionvalue", 7), 7);
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_FALSE(store.Save().ok());
}

}  // namespace
