/*
 * Checks how typed preference keys map to stored values: their defaults, their stored form, when
 * they reach the disk, and what happens at the limits. Most tests write through Preferences and
 * read back either through it or through a second store loaded from the same file. The second way
 * is what proves that a value was saved and not just held in memory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/core/Log.h"
#include "game/ui/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempFolder;
namespace keys = PreferenceKeys;

// The order of the members matters, since each is built from those above it: the folder, then the
// file path in it, then the store on that file, then the preferences on that store. The log
// capture comes before the store, so it also covers the store's loading.
class PreferencesTest : public ::testing::Test {
protected:
    TempFolder temp;
    engine::LogCapture log;
    std::filesystem::path file = temp / "preferences.json";
    PreferenceStore store{file};
    Preferences prefs{store};

    // What the next run of the game would read: a store loaded afresh from the file.
    PreferenceStore Reloaded() const { return PreferenceStore(file); }
};

TEST_F(PreferencesTest, AFreshInstallReadsTheDefaults) {
    EXPECT_EQ(prefs.Get(keys::tuningvalue), "440");
    EXPECT_EQ(prefs.Get(keys::newnotefrequency), "3");
    for (const auto& note : keys::notes) EXPECT_FALSE(prefs.Get(note)) << note.key;
    EXPECT_FALSE(prefs.Get(keys::tunerenabled));
    EXPECT_EQ(prefs.Get(keys::displayname), "Error Collecting Name");
    EXPECT_FALSE(prefs.Get(keys::hasdisplayname));
    EXPECT_EQ(prefs.Get(keys::LapsCompleted), 0);
    for (const auto& key : {keys::optionvalue, keys::optionvaluetwo, keys::optionvaluethree, keys::optionvaluefour})
        EXPECT_EQ(prefs.Get(key), 0) << key.key;
    EXPECT_FALSE(std::filesystem::exists(file));  // reading writes nothing
}

TEST_F(PreferencesTest, TheTableNamesEachKeyOnceAndTheNotesInChromaticOrder) {
    std::set<std::string_view> seen;
    // insert reports false for a key already in the set, so a key used twice fails here and is
    // named.
    for (const auto& entry : keys::all) EXPECT_TRUE(seen.insert(entry.key).second) << entry.key;
    EXPECT_EQ(seen.size(), keys::all.size());
    const char* chromatic[] = {"notec", "notecsharp", "noted", "notedsharp", "notee", "notef",
                               "notefsharp", "noteg", "notegsharp", "notea", "noteasharp", "noteb"};
    // The loop runs to the size of keys::notes, so the list above needs a name for each note in
    // the table.
    for (std::size_t i = 0; i < keys::notes.size(); ++i) EXPECT_EQ(keys::notes[i].key, chromatic[i]);
}

TEST_F(PreferencesTest, AFlagReadsOnOnlyWhenTheStoredIntIsExactlyOne) {
    struct Case {
        std::optional<int> storedInt;
        std::optional<std::string> storedText;
        bool expected;
    };
    // The values 2, -1 and INT_MAX rule out a plain "not zero" test, and the text "1" rules out
    // converting between stored types.
    const Case cases[] = {
        {1, std::nullopt, true},          {0, std::nullopt, false},  {2, std::nullopt, false},
        {-1, std::nullopt, false},        {INT_MAX, std::nullopt, false},
        {std::nullopt, std::nullopt, false},  // absent: the default
        {std::nullopt, "1", false},       // a text is not the int 1
    };
    for (const Case& c : cases) {
        // A new store for each case, so that no value is left over from the one before.
        PreferenceStore s;
        if (c.storedInt) s.SetInt(keys::notec.key, *c.storedInt);
        if (c.storedText) s.SetString(keys::notec.key, *c.storedText);
        EXPECT_EQ(Preferences(s).Get(keys::notec), c.expected)
            << (c.storedInt ? std::to_string(*c.storedInt) : c.storedText.value_or("absent"));
    }
}

// The two kinds of flag are stored differently: tunerenabled as the int 1 or 0, hasdisplayname as
// the text "true" or "false". The fallbacks -1 and "" match no expected value, so a key missing
// from the file fails the test.
TEST_F(PreferencesTest, EveryWriteIsOnTheDiskAtOnceInItsStoredForm) {
    prefs.Set(keys::tunerenabled, true);
    EXPECT_EQ(Reloaded().GetInt(keys::tunerenabled.key, -1), 1);
    prefs.Set(keys::tunerenabled, false);
    EXPECT_EQ(Reloaded().GetInt(keys::tunerenabled.key, -1), 0);

    prefs.Set(keys::hasdisplayname, true);
    EXPECT_EQ(Reloaded().GetString(keys::hasdisplayname.key, ""), "true");
    prefs.Set(keys::hasdisplayname, false);
    EXPECT_EQ(Reloaded().GetString(keys::hasdisplayname.key, ""), "false");

    prefs.Set(keys::displayname, "Ada");
    EXPECT_EQ(Reloaded().GetString(keys::displayname.key, ""), "Ada");
    prefs.Set(keys::optionvaluethree, 2);
    EXPECT_EQ(Reloaded().GetInt(keys::optionvaluethree.key, -1), 2);
    EXPECT_TRUE(log.texts().empty());
}

// The reverse of the int flags: whatever is stored counts as yes unless it is exactly "false", so
// even an empty text reads as true. An absent key falls back to the default, which is no.
TEST_F(PreferencesTest, HasDisplayNameReadsNoOnlyForTheTextFalse) {
    struct Case {
        std::optional<std::string> stored;
        bool expected;
    };
    const Case cases[] = {{std::nullopt, false}, {"false", false}, {"true", true}, {"True", true}, {"", true}};
    for (const Case& c : cases) {
        PreferenceStore s;
        if (c.stored) s.SetString(keys::hasdisplayname.key, *c.stored);
        EXPECT_EQ(Preferences(s).Get(keys::hasdisplayname), c.expected) << c.stored.value_or("absent");
    }
}

TEST_F(PreferencesTest, ATextThatIsNotANumberReachesItsReaderUnchanged) {
    prefs.Set(keys::tuningvalue, "4 4 0 Hz");
    prefs.Set(keys::newnotefrequency, "");
    PreferenceStore next = Reloaded();
    EXPECT_EQ(Preferences(next).Get(keys::tuningvalue), "4 4 0 Hz");
    EXPECT_EQ(Preferences(next).Get(keys::newnotefrequency), "");
}

TEST_F(PreferencesTest, LapsCompletedGoesFromAbsentToOneAfterTheFirstRaceAndNeverWraps) {
    EXPECT_FALSE(store.HasKey(keys::LapsCompleted.key));
    EXPECT_EQ(prefs.Increment(keys::LapsCompleted), 1);
    EXPECT_EQ(Reloaded().GetInt(keys::LapsCompleted.key, 0), 1);
    EXPECT_EQ(prefs.Increment(keys::LapsCompleted), 2);

    // One more would overflow a signed int, which is undefined behaviour in C++, so the count has
    // to stay at the maximum.
    store.SetInt(keys::LapsCompleted.key, INT_MAX);
    EXPECT_EQ(prefs.Increment(keys::LapsCompleted), INT_MAX);
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheValueForTheNextSave) {
    // The folder of the file is replaced by a plain file: the save fails and is logged.
    std::filesystem::path blocked = temp / "blocked";
    TempFolder::Write(blocked, "x");
    // The parent of this path is a plain file, so nothing can be created below it until that file
    // is removed.
    PreferenceStore s(blocked / "preferences.json");
    Preferences p(s);
    p.Set(keys::LapsCompleted, 5);
    EXPECT_EQ(p.Get(keys::LapsCompleted), 5);
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
    std::filesystem::remove(blocked);
    // Sets a different key on purpose: the save writes the whole store, so the 5 that failed to
    // reach the disk earlier goes out along with the name.
    p.Set(keys::displayname, "Ada");
    EXPECT_EQ(PreferenceStore(blocked / "preferences.json").GetInt(keys::LapsCompleted.key, 0), 5);
}

}  // namespace
