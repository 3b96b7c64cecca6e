/*
 * Feeds JSON to the services settings parser and loader and checks what comes out. The first two
 * tests hand text straight to ParseServicesSettings, whose result holds either settings or an
 * error. The rest call LoadServicesSettings on a temporary folder: it returns settings even when
 * the file is missing or bad, and tells of that through the log, which a LogCapture made before
 * the load collects.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/ServicesSettings.h"
#include "tests/support/TempFolder.h"

namespace {

// Letters and digits only, so in the tests below it is the added "/../x", "?" or "%2F" that gets
// the code refused.
const std::string kWrite = "Y8LAtLB74G3tJZlD6Wxns1CxrpCSotYB5krIwGGAc3no";
// Hex digits only, so one added "g" is enough to spoil it.
const std::string kRead = "38045fe75cc82b7602366819";

// The values go in unescaped: a quote or backslash in one would break the JSON itself, and a case
// would then be refused for the wrong reason.
std::string Board(const std::string& url, const std::string& write, const std::string& read) {
    return R"({"webURL": ")" + url + R"(", "privateCode": ")" + write + R"(", "publicCode": ")" + read + "\"}";
}

TEST(ServicesSettings, ReadsEveryKey) {
    auto s = engine::ParseServicesSettings(
        R"({"webURL": "http://127.0.0.1:8787/lb/", "privateCode": ")" + kWrite + R"(", "publicCode": ")" + kRead +
        R"(", "leaderboard": "CgkIabcdefghijklmn", "storeURL": "https://example.org/app", "pushAppId": "id",
           "grantNotifications": true})");
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s->webBoard.configured());
    EXPECT_EQ(s->webBoard.webURL, "http://127.0.0.1:8787/lb/");
    EXPECT_EQ(s->webBoard.privateCode, kWrite);
    EXPECT_EQ(s->webBoard.publicCode, kRead);
    EXPECT_EQ(s->leaderboard, "CgkIabcdefghijklmn");
    EXPECT_EQ(s->storeURL, "https://example.org/app");
    EXPECT_EQ(s->pushAppId, "id");
    EXPECT_TRUE(s->grantNotifications);
}

TEST(ServicesSettings, RefusesWhatCouldLeadTheCodeElsewhereAndNeverRepeatsIt) {
    // The last case needs the J delimiter, because its text contains )" and would end a plain raw
    // string early.
    const std::string cases[] = {
        "not json",
        "[1]",
        Board("ftp://h/lb/", kWrite, kRead),
        Board("http://h/lb", kWrite, kRead),          // the code would join the host's last segment
        Board("http://h/lb/ x/", kWrite, kRead),
        Board("http://h/lb/", kWrite + "/../x", kRead),
        Board("http://h/lb/", kWrite + "?", kRead),
        Board("http://h/lb/", kWrite, kRead + "g"),
        R"({"webURL": 5})",
        R"({"grantNotifications": "yes"})",
        R"J({"storeURL": "javascript:alert(1)"})J",
    };
    for (const std::string& text : cases) {
        auto s = engine::ParseServicesSettings(text);
        EXPECT_FALSE(s.ok()) << text;
        if (!s.ok()) {
            // Also catches an error that quotes a lengthened code: kWrite + "?" still contains
            // kWrite.
            EXPECT_EQ(s.error().find(kWrite), std::string::npos) << s.error();
        }
    }
}

TEST(ServicesSettings, WithoutTheFileTheBoardIsOffWithOneInformationalLine) {
    testing_support::TempFolder folder;
    engine::LogCapture log;
    const engine::ServicesSettings s = engine::LoadServicesSettings(folder.path());
    EXPECT_FALSE(s.webBoard.configured());
    // The leaderboard does not depend on the file: it has a default.
    EXPECT_FALSE(s.leaderboard.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text, "web high-score board off: no " + (folder.path() / "services.json").string());
}

TEST(ServicesSettings, ABadFileTurnsTheBoardOffWithAWarningThatKeepsTheCodeSecret) {
    testing_support::TempFolder folder;
    testing_support::TempFolder::Write(folder / "services.json", Board("http://h/lb/", kWrite + "%2F", kRead));
    engine::LogCapture log;
    const engine::ServicesSettings s = engine::LoadServicesSettings(folder.path());
    EXPECT_FALSE(s.webBoard.configured());
    ASSERT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.texts()[0].find("privateCode"), std::string::npos);
    EXPECT_EQ(log.texts()[0].find(kWrite), std::string::npos);
}

TEST(ServicesSettings, AGoodFileTurnsTheBoardOnQuietly) {
    testing_support::TempFolder folder;
    testing_support::TempFolder::Write(folder / "services.json", Board("https://h:1/lb/", kWrite, kRead));
    engine::LogCapture log;
    const engine::ServicesSettings s = engine::LoadServicesSettings(folder.path());
    EXPECT_TRUE(s.webBoard.configured());
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
