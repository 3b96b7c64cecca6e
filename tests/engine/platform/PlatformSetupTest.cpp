/*
 * Starts the platform part of the app the way a run does, from parsed command-line options, and
 * checks what is installed in the engine. Each engine stands for one run: a second engine on the
 * same data folder shows what the first one left on disk. A bad store or an unusable folder must
 * not stop the start; it gives one warning and the run goes on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/PlatformSetup.h"
#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

app::Options WithDataDir(const std::filesystem::path& folder) {
    auto parsed = app::ParseCommandLine({"--headless", "--data-dir", folder.string()});
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(parsed.ok());
    return *parsed;
}

TEST(PlatformSetupTest, DataDirHoldsBothThePreferencesAndThePersistentData) {
    TempFolder temp;
    {
        // The block destroys the first engine before the second one starts, so the value can pass
        // between them only through the file.
        engine::Engine engine;
        ASSERT_TRUE(app::InstallPlatform(engine, WithDataDir(temp.path())).ok());
        auto& store = engine.GetSystem<engine::PreferenceStore>();
        EXPECT_EQ(store.file(), temp / "preferences.json");
        EXPECT_EQ(engine.GetSystem<engine::PersistentDataFolder>().path(), temp.path());
        store.SetInt("LapsCompleted", 1);
        ASSERT_TRUE(store.Save().ok());
    }
    // The next run of the app finds the value again.
    engine::Engine engine;
    ASSERT_TRUE(app::InstallPlatform(engine, WithDataDir(temp.path())).ok());
    EXPECT_EQ(engine.GetSystem<engine::PreferenceStore>().GetInt("LapsCompleted", 0), 1);
}

TEST(PlatformSetupTest, ACorruptStoreStillStartsTheGame) {
    TempFolder temp;
    // Created before InstallPlatform, because the warning is logged while the store is being
    // installed.
    engine::LogCapture log;
    TempFolder::Write(temp / "preferences.json", "{ broken");
    engine::Engine engine;
    ASSERT_TRUE(app::InstallPlatform(engine, WithDataDir(temp.path())).ok());
    EXPECT_EQ(engine.GetSystem<engine::PreferenceStore>().GetInt("optionvalue", 0), 0);
    EXPECT_THAT(log.texts(engine::LogLevel::Warning), ::testing::SizeIs(1));
    EXPECT_TRUE(std::filesystem::exists(temp / "preferences.json.corrupt"));
}

// A --data-dir that is a file, or that cannot be made, once ran silently and
// failed every later save. It is said once, and the run goes on in memory.
TEST(PlatformSetupTest, ADataDirThatIsAFileOrCannotBeMadeIsSaidOnceAndTheRunGoesOnInMemory) {
    TempFolder temp;
    TempFolder::Write(temp / "file", "x");
    // Two ways to fail: the path is itself a plain file, or it lies below one and so cannot be
    // created.
    for (const auto& dir : {temp / "file", temp / "file" / "below"}) {
        SCOPED_TRACE(dir.string());
        engine::LogCapture log;
        engine::Engine engine;
        ASSERT_TRUE(app::InstallPlatform(engine, WithDataDir(dir)).ok());
        ASSERT_THAT(log.texts(engine::LogLevel::Warning), ::testing::SizeIs(1));
        EXPECT_THAT(log.texts(engine::LogLevel::Warning)[0], ::testing::HasSubstr(dir.string()));
        EXPECT_THAT(log.texts(engine::LogLevel::Warning)[0], ::testing::HasSubstr("in memory"));
        auto& store = engine.GetSystem<engine::PreferenceStore>();
        EXPECT_FALSE(store.file().has_value());
        store.SetInt("LapsCompleted", 1);
        // With no file behind it a save has nothing to write and succeeds, so the number of
        // warnings checked below stays at one.
        EXPECT_TRUE(store.Save().ok());
        EXPECT_EQ(store.GetInt("LapsCompleted", 0), 1);
        EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
    }
    EXPECT_EQ(TempFolder::Read(temp / "file"), "x");
}

// --listen is kept as the player's choice: this run and the next one without
// the flag listen the same way; a run without it leaves the choice alone.
TEST(PlatformSetupTest, ListenIsStoredAsTheListeningChoice) {
    TempFolder temp;
    auto options = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--data-dir", temp.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto parsed = app::ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok());
        return *parsed;
    };
    // Both runs share the folder, so "classic" has to replace the 1 left by "precise". The default
    // of -1 would give away a choice that was not stored at all.
    for (const auto& [flag, stored] : {std::pair{"precise", 1}, std::pair{"classic", 0}}) {
        {
            engine::Engine engine;
            ASSERT_TRUE(app::InstallPlatform(engine, options({"--listen", flag})).ok());
            EXPECT_EQ(engine.GetSystem<engine::PreferenceStore>().GetInt("listening", -1), stored) << flag;
        }
        // The test does not call Save, so the choice has to reach the file without help before
        // this engine reads it.
        engine::Engine next;
        ASSERT_TRUE(app::InstallPlatform(next, options({})).ok());
        EXPECT_EQ(next.GetSystem<engine::PreferenceStore>().GetInt("listening", -1), stored) << flag;
    }
}

}  // namespace
