// Sign-in, the race stop's report and the leaderboard screen, with a games
// service the test answers, and with the desktop's, which has no player.
#include "engine/platform/ScriptedHttpClient.h"
#include "game/track/RaceStopReport.h"
#include "tests/game/track/BoardFixture.h"
#include "tests/game/track/TestBoard.h"

namespace {

using testing_support::ScriptedGamesService;

// The service records each request in `calls` and answers only when a test calls CompleteNext, so
// a test can look at the state between question and answer. Both systems are added in SetUp,
// before Build loads the scene that uses them.
class GamesServiceTest : public testing_support::BoardFixture {
protected:
    ScriptedGamesService* games = nullptr;
    void SetUp() override {
        engine.AddSystem<engine::ScriptedHttpClient>();
        games = &engine.AddSystem<ScriptedGamesService>();
    }
};

TEST_F(GamesServiceTest, SignInOncePerSceneLoadWhenNotSignedIn) {
    // Each round builds the scene anew, and the second asks again although the first was answered.
    for (bool success : {true, false}) {
        SCOPED_TRACE(success);
        games->calls.clear();
        log.Clear();
        Build({});
        Step(1);
        EXPECT_EQ(games->calls, (std::vector<std::string>{"Activate", "SignIn"}));
        // Nothing is logged while the answer is still open.
        EXPECT_TRUE(log.texts().empty());
        games->CompleteNext(success);
        EXPECT_EQ(log.texts(), (std::vector<std::string>{success ? "Login Sucess" : "Login failed"}));
        // Half a minute after the answer there is still no further attempt, even after a failure.
        StepSeconds(31);
        EXPECT_EQ(games->calls.size(), 2u);
    }
}

TEST_F(GamesServiceTest, NoSignInWhenSignedInAlready) {
    // Set before the scene runs, since the sign-in is decided in its first frame. Not even
    // Activate is called then.
    games->signedIn = true;
    Build({});
    Step(1);
    EXPECT_TRUE(games->calls.empty());
}

TEST_F(GamesServiceTest, ALateSignInAnswerAfterARestartOnlyLogs) {
    Build({});
    Step(1);
    // The objects that asked are gone when the answer comes, so the callback must not rely on
    // them.
    engine.UnloadScene();
    games->CompleteNext(true);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Login Sucess"}));
}

TEST_F(GamesServiceTest, TheRaceStopReportsTheCountWhenSignedIn) {
    for (bool success : {true, false}) {
        SCOPED_TRACE(success);
        games->signedIn = true;
        games->calls.clear();
        // The scene is built but not stepped, so no sign-in call mixes with the report. The log is
        // cleared afterwards for the same reason.
        Build({});
        log.Clear();
        KartGame::Track::ReportRaceStop(*highscores, "CgkIabcdefghijklmn", 3);
        // The race does not wait: "Coroutine called." comes at once, the outcome later.
        EXPECT_EQ(games->calls, (std::vector<std::string>{"ReportScore(3, CgkIabcdefghijklmn)"}));
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"Coroutine called."}));
        games->CompleteNext(success);
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"Coroutine called.",
                                                         success ? "Update Score Success" : "Update Score Fail"}));
    }
}

TEST_F(GamesServiceTest, WithoutSignInTheRaceStopReportsNothing) {
    Build({});
    games->calls.clear();
    log.Clear();
    KartGame::Track::ReportRaceStop(*highscores, "", 1);
    EXPECT_TRUE(games->calls.empty());
    // The line is logged whether or not anything is sent, so it is no sign that a report went out.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Coroutine called."}));
}

TEST_F(GamesServiceTest, AnEmptyLeaderboardIsTheOneOfTheSettings) {
    engine::ServicesSettings services;
    services.leaderboard = "CgkIfromsettings01";
    // Added before the scene is built. The empty id passed below then falls back to the one given
    // here.
    engine.AddSystem<engine::ServicesConfig>(services);
    games->signedIn = true;
    Build({});
    KartGame::Track::ReportRaceStop(*highscores, "", 7);
    EXPECT_EQ(games->calls, (std::vector<std::string>{"ReportScore(7, CgkIfromsettings01)"}));
    display->OnShowLeaderBoard();
    // Only the last call is compared, because the screen first asks for all leaderboards, as the
    // next test shows.
    EXPECT_EQ(games->calls.back(), "ShowLeaderboardUI(CgkIfromsettings01)");
}

TEST_F(GamesServiceTest, TheLeaderboardScreenShowsAllThenOurs) {
    games->signedIn = true;
    Build({});
    display->leaderboard = "CgkIabcdefghijklmn";
    display->OnShowLeaderBoard();
    // The call without an id opens the list of all leaderboards, and the one with the id follows
    // it.
    EXPECT_EQ(games->calls, (std::vector<std::string>{"ShowLeaderboardUI()", "ShowLeaderboardUI(CgkIabcdefghijklmn)"}));
}

// Has no SetUp of its own, so that the test can add the desktop's service in place of the scripted
// one.
class DesktopGames : public testing_support::BoardFixture {};

TEST_F(DesktopGames, SignInFailsInTheNextFrameAndRacesAreNotReported) {
    engine.AddSystem<engine::DesktopGamesService>();
    Build({});
    // The first frame asks and the second brings the refusal, so the answer is never given inside
    // the request itself.
    Step(1);
    EXPECT_TRUE(log.texts().empty());
    Step(1);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Login failed"}));
    log.Clear();
    KartGame::Track::ReportRaceStop(*highscores, "", 1);
    // Two frames leave room for a late outcome to be logged, and none may come.
    Step(2);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Coroutine called."}));
}

}  // namespace
