/*
 * Checks the text side of the score board: how scores are printed, how names are written to the
 * log, and how a reply of name|score lines becomes a list. The number and escaping tests call free
 * functions directly, while the reply tests load a scene with one Highscores component and read
 * back its list and the log. A successful FormatHighscores call replaces the list and a refused
 * one leaves it alone, so one component serves several calls in a row. The log keeps growing
 * across those calls and has to be cleared before its lines are counted.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/track/Highscores.h"
#include "game/track/ScoreText.h"
#include "game/track/TimeFormat.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::Track::GeneralText;

TEST(GeneralText, SevenSignificantDigitsThenTheExponentForm) {
    // The switch to the exponent form depends on size: 9999999 still fits seven digits, while
    // 10000000 needs an eighth. On the small side 0.0001 is the last plain form shown. Longer
    // values are rounded, so 12345678 gives 1.234568, and the exponent has at least two digits.
    const std::pair<float, const char*> cases[] = {
        {120.0f, "120"},
        {0.0f, "0"},
        {-5.0f, "-5"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {16777217.0f, "1.677722E+07"},  // the float holds 16 777 216
        {2147483647.0f, "2.147484E+09"},
        {0.5f, "0.5"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(GeneralText(value, '.'), text) << value;
    EXPECT_EQ(GeneralText(2.5f, ','), "2,5");
    EXPECT_EQ(GeneralText(12345678.0f, ','), "1,234568E+07");
}

// The user's separator through a real German locale: a comma in the board's
// numbers, and nothing else in the program changes.
TEST(GeneralText, TheUsersGermanLocaleGivesADecimalComma) {
    testing_support::GeneratedLocale german("de_DE.UTF-8");
    // A machine that cannot provide the locale skips the test instead of failing it.
    if (!german.ok()) GTEST_SKIP() << german.why();
    if (german.RanInAFreshProcess()) return;
    EXPECT_EQ(KartGame::Track::UserDecimalSeparator(), ',');
    // Without a second argument the user's separator is used; 120 has no fraction and so shows no
    // comma.
    EXPECT_EQ(GeneralText(12345678.0f), "1,234568E+07");
    EXPECT_EQ(GeneralText(120.0f), "120");
}

TEST(EscapeForLog, ControlCharactersOfRemoteNamesCannotForgeLines) {
    EXPECT_EQ(KartGame::Track::EscapeForLog("ann"), "ann");
    // The line feed, byte 10, turns into the four characters \x0A, so one name stays on one log
    // line. Escape (1B) and delete (7F) are treated alike, while the letter ë passes unchanged.
    EXPECT_EQ(KartGame::Track::EscapeForLog("a\nUpload Successful"), "a\\x0AUpload Successful");
    EXPECT_EQ(KartGame::Track::EscapeForLog("\x1b[2J\x7f"), "\\x1B[2J\\x7F");
    EXPECT_EQ(KartGame::Track::EscapeForLog("Zoë"), "Zoë");
}

class FormatHighscores : public testing_support::SceneFixture {
protected:
    Highscores* h = nullptr;
    void SetUp() override {
        Load([this](engine::Scene& s) { h = &s.CreateObject("board").AddComponent<Highscores>(); });
    }
};

TEST_F(FormatHighscores, ReadsNameAndScoreIgnoringEmptyLinesAndFurtherFields) {
    // Fields after the second are dropped, along with the carriage return in bob's line. Spaces
    // around a name are kept, a plus sign is accepted, and an empty name is still an entry.
    ASSERT_TRUE(h->FormatHighscores("ann|120\n\nbob|90|2024-01-01|x\r\n cy |+7\nd|-3\n|5\n"));
    ASSERT_EQ(h->highscoresList.size(), 5u);
    const std::pair<const char*, float> expected[] = {{"ann", 120}, {"bob", 90}, {" cy ", 7}, {"d", -3}, {"", 5}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h->highscoresList[i].username, expected[i].first);
        EXPECT_EQ(h->highscoresList[i].score, expected[i].second);
    }
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ann: 120", "bob: 90", " cy : 7", "d: -3", ": 5"}));
}

TEST_F(FormatHighscores, AnEmptyReplyIsAnEmptyList) {
    ASSERT_TRUE(h->FormatHighscores("ann|1\n"));
    EXPECT_TRUE(h->FormatHighscores(""));
    EXPECT_TRUE(h->highscoresList.empty());
    EXPECT_TRUE(h->FormatHighscores("\n\n"));
}

TEST_F(FormatHighscores, TheFirstBadLineEndsTheReplyAndKeepsTheListBefore) {
    // In turn: no separator, a trailing letter, no score, one past each end of the 32-bit range, a
    // fraction, two signs, hex, and a space inside the number. The first reply also has good lines
    // on both sides of the bad one.
    const char* bad[] = {"ann|120\nbob\ncy|5\n", "ann|12x\n",  "ann|\n",        "ann|2147483648\n",
                         "ann|-2147483649\n",    "ann|1.5\n",  "ann|+-1\n",     "ann|0x10\n",
                         "ann|1 2\n"};
    for (const char* reply : bad) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(h->FormatHighscores("zed|1\n"));
        // Drops the line logged for zed and the warning of the previous round, so that exactly one
        // warning belongs to this reply.
        log.Clear();
        EXPECT_FALSE(h->FormatHighscores(reply));
        ASSERT_EQ(h->highscoresList.size(), 1u);
        EXPECT_EQ(h->highscoresList[0].username, "zed");
        ASSERT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
    }
    // The entries before the bad line were still read and logged, as they came.
    log.Clear();
    EXPECT_FALSE(h->FormatHighscores("ann|120\nbob\n"));
    EXPECT_EQ(log.texts(engine::LogLevel::Info), (std::vector<std::string>{"ann: 120"}));
    // The two ends of the 32-bit range are themselves valid.
    EXPECT_TRUE(h->FormatHighscores("ann|2147483647\nb|-2147483648\n"));
}

TEST_F(FormatHighscores, ALongReplyIsReadOnlyAsFarAsTheBoardLists) {
    // 80,000 valid entries and, after the kept ones, a line that would be refused.
    std::string reply;
    for (int i = 0; i < 80000; ++i) reply += "p" + std::to_string(i) + "|" + std::to_string(80000 - i) + "\n";
    reply += "not an entry\n";
    // True although the last line is no entry: reading stops at the limit and never gets there.
    ASSERT_TRUE(h->FormatHighscores(reply));
    ASSERT_EQ(h->highscoresList.size(), Highscores::kMaxEntries);
    EXPECT_EQ(h->highscoresList.front().username, "p0");
    EXPECT_EQ(h->highscoresList.back().username, "p" + std::to_string(Highscores::kMaxEntries - 1));
    const auto lines = log.texts();
    // One line for each kept entry plus the closing note: 101 lines for a limit of 100, with p99
    // as the last name kept.
    ASSERT_EQ(lines.size(), Highscores::kMaxEntries + 1);
    EXPECT_EQ(lines.front(), "p0: 80000");
    EXPECT_NE(lines.back().find("only the first 100 entries"), std::string::npos) << lines.back();
    // Exactly the limit is read whole, without the note.
    log.Clear();
    std::string full;
    for (std::size_t i = 0; i < Highscores::kMaxEntries; ++i) full += "q|" + std::to_string(i) + "\n";
    // The blank lines after the last entry do not count as more entries, so they must not bring up
    // the note.
    ASSERT_TRUE(h->FormatHighscores(full + "\n\n"));
    EXPECT_EQ(log.texts().size(), Highscores::kMaxEntries);
}

}  // namespace
