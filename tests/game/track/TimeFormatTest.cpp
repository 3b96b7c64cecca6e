// The ".##" read-out of times, with a point and with a comma.
#include "game/track/TimeFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <locale>

#include "tests/support/GeneratedLocale.h"

namespace {

using KartGame::Track::DecimalSeparatorOf;
using KartGame::Track::FormatTime;

TEST(TimeFormat, FollowsTheTwoDecimalPattern) {
    struct Case {
        float seconds;
        const char* point;
        const char* comma;
    };
    // Worked by hand: round the 7-digit decimal form half away from zero at
    // the second decimal, drop trailing zeros and a lone leading zero.
    const Case cases[] = {
        {61.2f, "61.2", "61,2"},       {5.0f, "5", "5"},           {0.5f, ".5", ",5"},
        {7.25f, "7.25", "7,25"},       {0.0f, "", ""},             {7.255f, "7.26", "7,26"},
        {1234.5f, "1234.5", "1234,5"}, {0.125f, ".13", ",13"},     {1.005f, "1.01", "1,01"},
        {9.995f, "10", "10"},          {0.004f, "", ""},           {0.005f, ".01", ",01"},
        {99.999f, "100", "100"},       {123456.7f, "123456.7", "123456,7"},
        {1e7f, "10000000", "10000000"}, {-2.5f, "-2.5", "-2,5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTime(c.seconds, '.'), c.point) << c.seconds;
        EXPECT_EQ(FormatTime(c.seconds, ','), c.comma) << c.seconds;
    }
}

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(TimeFormat, TakesTheSeparatorFromTheLocale) {
    EXPECT_EQ(DecimalSeparatorOf(std::locale::classic()), '.');
    EXPECT_EQ(DecimalSeparatorOf(std::locale(std::locale::classic(), new CommaPunct)), ',');
    // Asking never changes the program's own locale (number parsing depends on it).
    const std::string before = std::locale().name();
    (void)KartGame::Track::UserDecimalSeparator();
    EXPECT_EQ(std::locale().name(), before);
}

// The separator of a real German locale, as the user's environment names it.
TEST(TimeFormat, TheUsersGermanLocaleGivesADecimalComma) {
    testing_support::GeneratedLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << german.why();
    if (german.RanInAFreshProcess()) return;
    EXPECT_EQ(KartGame::Track::UserDecimalSeparator(), ',');
    EXPECT_EQ(FormatTime(61.25f, KartGame::Track::UserDecimalSeparator()), "61,25");
    // The program's own numbers stay as they were.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(std::locale().name(), "C");
}

}  // namespace
