/*
 * Puts the preference store through ordinary use, crashes, damaged files and things in the way of
 * its file. Opening a store reads the file and may tidy up: a damaged file is moved aside and the
 * remains of an interrupted save are removed, with a warning in the log. Set calls change memory
 * until Save writes a temporary file and renames it over the old one. Tests that involve a crash
 * or a possible hang do that part in a child process, and others open a second store to see what
 * reached the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// GoogleTest builds a new fixture for each test, so every test has its own folder and log. Members
// are initialised in order of declaration: temp has to stay above file, which is built from it.
// The two folders above the file do not exist at first, so Save must create them, and tests that
// write the file themselves do so beforehand.
class PreferenceStoreTest : public ::testing::Test {
protected:
    TempFolder temp;
    LogCapture log;
    std::filesystem::path file = temp / "config/notekart/preferences.json";

    std::vector<std::filesystem::path> FilesInFolder() const {
        std::vector<std::filesystem::path> names;
        // Directory order is unspecified, hence the sort before anything is compared. The iterator
        // throws if the folder does not exist yet.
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
    // The child has a copy of the parent's memory, so nothing it sets is seen here except through
    // the file. It leaves by _exit, which skips destructors and so leaves the shared temporary
    // folder to the parent; the exit status reports whether Save worked.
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
    // A stored empty string is a value and wins over the default; only a missing key or the wrong
    // type gives the default.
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
    // There is one value per key, whatever its type: after the SetInt the old string is gone and
    // GetString falls back to its default.
    EXPECT_EQ(store.GetInt("number", -1), 4);
    EXPECT_EQ(store.GetString("number", "x"), "x");
    // The file says which is which, readably.
    EXPECT_THAT(TempFolder::Read(file), HasSubstr("\"number\": \"3\""));
    // The second store was not saved, so the file still holds what the first one wrote, and the
    // quotes alone tell the types apart.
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
        // The hook runs once the new content is written aside and before the rename. Status 42
        // cannot be mistaken for the 0 of a save that ran through, so the check below proves that
        // the child died at this point.
        store.SetBeforeRenameHookForTesting([] { ::_exit(42); });
        (void)store.Save();
        ::_exit(0);
    });
    ASSERT_EQ(child, 42);
    EXPECT_EQ(TempFolder::Read(file), before);
    // The dead save's file, beside the preferences under a name of its own.
    std::filesystem::path leftover;
    // The name of a temporary file has a part that differs between saves, so it has to be searched
    // for by its prefix.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("preferences.json.tmp-")) leftover = entry.path();
    ASSERT_FALSE(leftover.empty());

    // Opening the store is what removes the leftover and logs the warning. The values come from
    // the old file, because the rename that would have replaced it did not happen.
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
    // Neither the dead save nor the new one has left a temporary file behind.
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
    // There was no earlier file to fall back on, so an interrupted first save looks like no save
    // at all and the default applies.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferenceStoreTest, ACorruptFileIsKeptAsideReportedAndTheGameGoesOnWithDefaults) {
    struct Case {
        const char* what;
        const char* content;
    };
    // One bad value condemns the whole file, so no case yields part of its values. The large
    // numbers are chosen for what a careless conversion would do: 4294967296 is 2^32 and would
    // wrap to 0 in a 32-bit int, 18446744073709551615 would become -1, and 1e400 is beyond the
    // largest double, about 1.8e308.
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
        {"a number beyond double", "{\"format\": 1, \"preferences\": {\"optionvalue\": 1e400}}"},
        {"a format beyond double", "{\"format\": -1e400, \"preferences\": {}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the copy kept by the previous case. Otherwise the name ending in ".corrupt"
        // would be taken and this case's file would be kept under a numbered one.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        TempFolder::Write(file, c.content);
        log.Clear();

        PreferenceStore store(file);
        EXPECT_EQ(store.GetInt("optionvalue", 0), 0);
        EXPECT_FALSE(store.HasKey("optionvalue"));
        auto aside = file;
        // += adds to the file name itself, while / would have made ".corrupt" an entry below it.
        aside += ".corrupt";
        EXPECT_EQ(TempFolder::Read(aside), c.content);
        // The file is moved, not copied, so the next start finds no damaged file and does not warn
        // again.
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

// Files a person or a program might leave that once stopped the game from
// starting at all, every time: each is kept aside with one short warning.
TEST_F(PreferenceStoreTest, HostileFilesAreKeptAsideWithAShortWarningThatQuotesNoLargeToken) {
    const std::string huge(300000, 'x');
    // The brackets are never closed, but a parser that recurses would go 200000 levels deep before
    // it noticed. The next string closes them all and puts them under "format", so it is well
    // formed and tests depth alone.
    const std::string nested = "{\"format\": 1, \"preferences\": {\"a\": " + std::string(200000, '[') + "}}";
    const std::string nestedFormat = "{\"format\": " + std::string(200000, '[') + std::string(200000, ']') +
                                     ", \"preferences\": {}}";
    std::string overCap = "{\"format\": 1, \"preferences\": {\"displayname\": \"";
    // The name alone fills the cap and the JSON around it goes over, so the size is the only
    // reason to refuse this file.
    overCap += std::string(PreferenceStore::kMaxFileBytes, 'n') + "\"}}";
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"deep nesting in a value", nested},
        {"deep nesting as the format", nestedFormat},
        {"a file over the cap, valid JSON otherwise", overCap},
        {"a huge bare token", "{\"format\": 1, \"preferences\": " + huge + "}"},
        {"a huge number", "{\"format\": 1, \"preferences\": {\"a\": 1" + std::string(100000, '0') + "}}"},
        {"a huge key with a bad value", "{\"format\": 1, \"preferences\": {\"" + huge + "\n\": true}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        TempFolder::Write(file, c.content);
        log.Clear();

        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("displayname"));
        auto aside = file;
        aside += ".corrupt";
        // Comparing sizes keeps the failure output short; comparing the contents would print
        // hundreds of thousands of characters.
        EXPECT_EQ(TempFolder::Read(aside).size(), c.content.size());
        ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
        const std::string warning = log.texts(LogLevel::Warning)[0];
        // The long tokens have at least 100000 characters, so a warning that quoted one whole
        // could not stay below 400.
        EXPECT_LT(warning.size(), 400u) << warning.substr(0, 400);
        // The last case has a line break inside its key, which must not split the warning over two
        // lines.
        EXPECT_EQ(warning.find('\n'), std::string::npos);
    }
}

TEST_F(PreferenceStoreTest, AFileOfExactlyTheCapIsRead) {
    std::string text = "{\"format\": 1, \"preferences\": {\"displayname\": \"";
    const std::string end = "\"}}";
    // The cap counts the whole file, so the JSON around the name is taken off first. The name then
    // has fill characters, and one more would put the file over the limit.
    const std::size_t fill = PreferenceStore::kMaxFileBytes - text.size() - end.size();
    text += std::string(fill, 'n') + end;
    ASSERT_EQ(text.size(), PreferenceStore::kMaxFileBytes);
    std::filesystem::create_directories(file.parent_path());
    TempFolder::Write(file, text);
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("displayname", "").size(), fill);
    EXPECT_THAT(log.texts(), IsEmpty());
}

// A named pipe where the file should be once hung the start until a writer
// came. It is reported, left in place (it is not ours to move) and the game
// starts on the defaults. The test runs in a child so that a hang is a
// failure with a time limit, not a stuck suite.
TEST_F(PreferenceStoreTest, AFifoInPlaceOfTheFileNeitherHangsNorIsTouched) {
    std::filesystem::create_directories(file.parent_path());
    // A pipe needs an existing parent folder. Opening one for reading normally blocks until
    // somebody opens it for writing, and nobody does here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    int child = InChildProcess([&] {
        ::alarm(10);
        // If this blocks, the alarm's signal ends the child, whose status is then not the 0
        // expected below.
        PreferenceStore store(file);
        ::_exit(store.GetInt("optionvalue", 7) == 7 ? 0 : 1);
    });
    EXPECT_EQ(child, 0);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    // Opened again in the parent because the child's warnings stay in the child's memory. By now
    // the child has shown that this does not hang.
    PreferenceStore store(file);
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr("not a regular file"));
}

// A folder (or a pipe) named like the temporary file is no interrupted save:
// the warning says it was left, and saving still works, beside it.
TEST_F(PreferenceStoreTest, ATemporaryNameTakenByAFolderOrAPipeIsReportedTruthfullyAndSavesStillWork) {
    for (bool asFolder : {true, false}) {
        SCOPED_TRACE(asFolder ? "a folder" : "a pipe");
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        auto tmp = file;
        tmp += ".tmp";
        // The entry inside makes the folder non-empty, so the check at the end would show if the
        // store had cleared it away.
        if (asFolder) std::filesystem::create_directories(tmp / "inside");
        log.Clear();
        {
            // The folder is there before the store opens and is reported at that moment. The pipe
            // is made only afterwards, so it is the saves that have to cope with it, and no
            // warning is expected at the start.
            PreferenceStore store(file);
            if (!asFolder) {
                ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);  // appears after the start
            } else {
                ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
                EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr("left it in place"));
                EXPECT_THAT(log.texts(LogLevel::Warning)[0], ::testing::Not(HasSubstr("removed")));
            }
            store.SetInt("LapsCompleted", 2);
            ASSERT_TRUE(store.Save().ok());
            // The second save replaces an existing file where the first one created it; both must
            // work beside the taken name.
            store.SetInt("LapsCompleted", 3);
            ASSERT_TRUE(store.Save().ok());
        }
        EXPECT_TRUE(asFolder ? std::filesystem::is_directory(tmp / "inside") : std::filesystem::is_fifo(tmp));
        // No temporary file of the saves is left behind.
        std::size_t entries = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
        // The two entries are preferences.json and the folder or pipe that was in the way.
        EXPECT_EQ(entries, 2u);
        EXPECT_EQ(PreferenceStore(file).GetInt("LapsCompleted", 0), 3);
    }
}

TEST_F(PreferenceStoreTest, ALaterCorruptFileNeverOverwritesAnEarlierKeptCopy) {
    std::filesystem::create_directories(file.parent_path());
    // Opening a store is enough to move the bad file aside, so each block below only creates and
    // destroys one. That frees the name for the next bad file, and the copies are numbered from
    // the second one on: .corrupt, .corrupt-2, .corrupt-3.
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
    // "config" has to be a folder for the file's path to exist, so with a plain file of that name
    // the save fails before it writes any content.
    TempFolder::Write(temp / "config", "in the way");
    PreferenceStore store(file);
    store.SetInt("LapsCompleted", 4);
    auto saved = store.Save();
    ASSERT_FALSE(saved.ok());
    EXPECT_THAT(saved.error(), HasSubstr("config"));
    // One warning in all: the failed save is reported, while opening the store with the same
    // obstacle in place gave none.
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(log.texts(LogLevel::Warning)[0], HasSubstr("could not save"));
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), 4);

    // Once the way is clear the same store saves.
    std::filesystem::remove(temp / "config");
    // The value is not set again, so it can come only from the memory of the store whose save
    // failed.
    ASSERT_TRUE(store.Save().ok());
    EXPECT_EQ(PreferenceStore(file).GetInt("LapsCompleted", 0), 4);
}

TEST_F(PreferenceStoreTest, AHandEditedFileIsRead) {
    std::filesystem::create_directories(file.parent_path());
    TempFolder::Write(file,
                      "{ \"preferences\": { \"tuningvalue\": \"abc\", \"notec\": 2, \"LapsCompleted\": -1 },\n"
                      "  \"format\": 1 }\n");
    PreferenceStore store(file);
    // The order of the keys and the spacing do not matter. The store checks types but not meaning,
    // so whoever reads this value has to cope with text that is not a number.
    EXPECT_EQ(store.GetString("tuningvalue", "440"), "abc");  // reaches its reader unchanged
    EXPECT_EQ(store.GetInt("notec", 0), 2);
    EXPECT_EQ(store.GetInt("LapsCompleted", 0), -1);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(PreferenceStoreTest, AStoreInMemorySavesNowhere) {
    // Without a path there is no file to read or write: Save succeeds and the values last as long
    // as the object.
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
    // Creates a folder under the file's own name, not just the folders above it.
    std::filesystem::create_directories(file);
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("optionvalue", 7), 7);
    ASSERT_THAT(log.texts(LogLevel::Warning), SizeIs(1));
    EXPECT_TRUE(std::filesystem::is_directory(file));
    // The failure is passed on to the caller, since the folder is neither replaced nor moved aside
    // to make room for the file.
    EXPECT_FALSE(store.Save().ok());
}

}  // namespace
