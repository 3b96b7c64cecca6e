/*
 * These tests pin down how command-line words become an `Options` value or an error, with no game
 * started. Plain cases compare the parsed fields and the text of the errors; the later ones go
 * through the option tables themselves, holding each row against the usage text and feeding its
 * own example back to the table's parser. The number parser is also tested directly at the ends of
 * its range. A parse result has to be found good before its fields are read, and found bad before
 * its error is read.
 */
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
    // Milliseconds on the command line are stored as seconds, so 20 becomes 0.02. The two checks
    // at the end use 1 and 100, the ends of the accepted range, which are both allowed.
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
        // This stops the test at the first list that parses, since `error()` is read next and has
        // a meaning only for a failed parse. Each case needs at least one word because the message
        // uses `front()`.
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
    // A screenshot run leaves the screen alone even though `--windowed` was not given.
    EXPECT_FALSE(app::GameSetsTheScreen(*shot));
}

}  // namespace

#include "app/scoreboard/ScoreboardCommand.h"
#include "engine/core/ParseNumber.h"

namespace {

// A row is both a --help line and a parse: a flag with only one of them is
// one nobody can find, or one the help promises and the game refuses.
template <class Target>
void EachRowIsInTheHelpAndTakesItsExample(const app::OptionTable<Target>& table, const std::string& help,
                                          const char* command) {
    // An ASSERT in this helper returns from the helper only: the remaining rows of this table are
    // skipped, but the calling test still goes on to its next table.
    for (const app::Option<Target>& row : table) {
        if (row.flag.empty()) continue;  // a heading
        const std::string shown = row.flag + (row.value.empty() ? "" : " " + row.value);
        EXPECT_NE(help.find(shown), std::string::npos) << command << ": " << shown;
        std::vector<std::string> args{row.flag};
        // `value` is the placeholder shown in the help, while `example` is a real value that the
        // parser must accept, so a new row that takes a value needs both.
        if (!row.value.empty()) args.push_back(row.example);
        std::size_t i = 0;
        Target target{};
        auto parsed = app::ParseOption(table, args, i, target);
        // The result has two layers: `has_value()` tells whether the table took the flag at all,
        // and `ok()` whether the parse then succeeded.
        ASSERT_TRUE(parsed.has_value()) << command << ": " << row.flag;
        EXPECT_TRUE(parsed->ok()) << command << ": " << shown << " " << (parsed->ok() ? "" : parsed->error());
        // The parser moves `i` to the last word it used: 1 for a flag with a value, 0 for a flag
        // alone. Going further would swallow the next option.
        EXPECT_EQ(i, args.size() - 1) << command << ": " << row.flag << " takes its value, and only that";
        if (row.value.empty()) continue;
        // Without its value the option is refused, and the error names it.
        args.pop_back();
        // The first parse left `i` at 1, which is past the end of the shortened list.
        i = 0;
        auto missing = app::ParseOption(table, args, i, target);
        ASSERT_TRUE(missing.has_value());
        ASSERT_FALSE(missing->ok()) << command << ": " << row.flag;
        EXPECT_NE(missing->error().find(row.flag), std::string::npos) << missing->error();
    }
}

TEST(CommandLineTable, EveryRowIsInTheHelpAndParses) {
    EachRowIsInTheHelpAndTakesItsExample(app::PlayOptions(), app::UsageText(), "notekart");
    EachRowIsInTheHelpAndTakesItsExample(app::RaceOptionTable(), app::UsageText(), "notekart");
    EachRowIsInTheHelpAndTakesItsExample(app::AnalyzeOptions(), app::AnalyzeUsageText(), "notekart analyze");
    EachRowIsInTheHelpAndTakesItsExample(app::AnalyzeOptions(), app::UsageText(), "notekart (analyze)");
    EachRowIsInTheHelpAndTakesItsExample(app::RecordsOptions(), app::UsageText(), "notekart records");
    EachRowIsInTheHelpAndTakesItsExample(app::StatsOptions(), app::UsageText(), "notekart stats");
    EachRowIsInTheHelpAndTakesItsExample(app::scoreboard::NewOptions(), app::UsageText(), "notekart scoreboard new");
    EachRowIsInTheHelpAndTakesItsExample(app::scoreboard::ServeOptions(), app::UsageText(),
                                         "notekart scoreboard serve");
}

TEST(CommandLineTable, ANumberIsTheWholeTextAndWithinItsRange) {
    const struct {
        const char* text;
        std::optional<int> whole;  // from 0 to 10
    } wholes[] = {{"0", 0}, {"10", 10}, {"7", 7}, {"11", {}}, {"-1", {}}, {" 5", {}}, {"5 ", {}},
                  {"5x", {}}, {"", {}}, {"+5", {}}, {"99999999999", {}}};
    // The type of the bounds picks the kind of number: whole ones here, decimals below. An empty
    // optional means refused, as for 99999999999, which must not wrap into a small number that
    // happens to fit.
    for (const auto& c : wholes) EXPECT_EQ(engine::ParseInRange(c.text, 0, 10), c.whole) << '"' << c.text << '"';
    const struct {
        const char* text;
        std::optional<double> number;  // from 1 to 100
    } decimals[] = {{"1", 1.0}, {"16.5", 16.5}, {"100", 100.0}, {"0.5", {}}, {"1e-300", {}}, {"nan", {}},
                    {"inf", {}}, {"100.5", {}}, {"", {}}};
    // `nan` is the subtle case: it is neither below 1 nor above 100, so a check that only rejects
    // those two would let it through.
    for (const auto& c : decimals)
        EXPECT_EQ(engine::ParseInRange(c.text, 1.0, 100.0), c.number) << '"' << c.text << '"';
}

}  // namespace
