#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::Options;
using app::ParseCommandLine;

namespace {

TEST(CommandLineTest, GoodArguments) {
    auto o = ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--seed", "7",
                               "--frame-ms", "20"});
    ASSERT_TRUE(o.ok()) << o.error();
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 120);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->seed, 7u);
    EXPECT_DOUBLE_EQ(o->frameSeconds, 0.02);
    EXPECT_EQ(ParseCommandLine({"--help"})->mode, Options::Mode::Help);
    EXPECT_EQ(ParseCommandLine({"--version"})->mode, Options::Mode::Version);
    EXPECT_EQ(ParseCommandLine({})->mode, Options::Mode::Play);
    EXPECT_DOUBLE_EQ(ParseCommandLine({"--frame-ms", "1"})->frameSeconds, 0.001);
    EXPECT_DOUBLE_EQ(ParseCommandLine({"--frame-ms", "100"})->frameSeconds, 0.1);
}

TEST(CommandLineTest, BadArgumentsSayWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "-3"},
        {{"--frames", "12x"}, "12x"},
        {{"--frame-ms", "0"}, "--frame-ms"},
        // Game time never advanced: the run hung.
        {{"--frame-ms", "1e-300"}, "1e-300"},
        {{"--frame-ms", "0.5"}, "from 1 to 100 ms"},
        {{"--frame-ms", "100.5"}, "100.5"},
        {{"--frame-ms", "nan"}, "nan"},
        {{"--seed", "abc"}, "abc"},
        {{"--data-dir"}, "--data-dir"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--fullscreen-please"}, "--fullscreen-please"},
    };
    for (const auto& c : cases) {
        auto o = ParseCommandLine(c.args);
        ASSERT_FALSE(o.ok()) << c.args.front();
        EXPECT_NE(o.error().find(c.mentions), std::string::npos) << o.error();
    }
}

}  // namespace

#include "app/ServicesSetup.h"

namespace {

TEST(CommandLineTest, WindowedKeepsTheGameFromTakingTheScreen) {
    auto plain = app::ParseCommandLine({});
    auto windowed = app::ParseCommandLine({"--windowed"});
    auto shot = app::ParseCommandLine({"--screenshot", "x.png"});
    ASSERT_TRUE(plain.ok() && windowed.ok() && shot.ok());
    EXPECT_FALSE(plain->windowed);
    EXPECT_TRUE(windowed->windowed);
    EXPECT_TRUE(app::GameSetsTheScreen(*plain));
    EXPECT_FALSE(app::GameSetsTheScreen(*windowed));
    EXPECT_FALSE(app::GameSetsTheScreen(*shot));
}

}  // namespace
