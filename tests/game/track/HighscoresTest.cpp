// The web board's client and display against a real board server on
// 127.0.0.1, and against a faulty one.
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/ScriptedHttpClient.h"
#include "game/track/ScoreText.h"
#include "game/track/TimeFormat.h"
#include "game/track/WebBoardUpload.h"
#include "tests/game/track/BoardFixture.h"
#include "tests/game/track/TestBoard.h"
#include "tests/support/FaultyHttpServer.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::FaultyHttpServer;
using testing_support::TempFolder;
using testing_support::TestBoard;

// Runs the high-score component through whole requests and checks what reaches its list, its
// labels and the log. The three fixtures differ in who answers: a real board over curl, a
// deliberately faulty server over curl, and a scripted client whose replies the test hands over
// itself. Each installs its HTTP client in SetUp, then the test calls Build with the board's
// settings and steps frames until the log or a label shows the outcome. The log carries on across
// a second Build, so tests that compare it exactly, or wait for a line seen before, clear it
// first.
class HighscoresOnARealBoard : public testing_support::BoardFixture {
protected:
    // Declared before the board, so it is constructed first and destroyed last: the board's
    // database file lies in it.
    TempFolder folder;
    TestBoard board{folder / "board.sqlite"};

    void SetUp() override { engine.AddSystem<engine::CurlHttpClient>(); }
    // The track manager's upload, run on the board's object.
    void UploadInt(const std::string& name, int score) {
        // The log still holds the lines of earlier uploads, so the wait counts two new ones from
        // here, or ends on an error.
        const std::size_t before = log.texts().size();
        highscores->StartRoutine(KartGame::Track::UploadNewHighscore(*highscores, board.settings(), name, score));
        ASSERT_TRUE(StepUntil([&] { return log.texts().size() >= before + 2 || LoggedStartingWith("Error uploading"); }));
        ASSERT_TRUE(Logged("Coroutine success.")) << log.texts().back();
    }
};

TEST_F(HighscoresOnARealBoard, AnUploadThenTheListShowsOnTheLabels) {
    Build(board.settings());
    // "Fetching..." while a request is out is the faulty-server tests' to
    // check (a server that never answers): this real board may already have
    // answered after the first frame on a quick machine.
    // The first download finds the board empty: every label keeps only its number.
    ASSERT_TRUE(StepUntil([&] { return labels[0]->text == "1. "; }));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"1. ", "2. ", "3. ", "4. ", "5. "}));

    UploadInt("bob", 90);
    UploadInt("cy", 100);
    // The exact log comparison below must see only the next upload and the download that follows
    // it.
    log.Clear();
    // Unlike UploadInt, this route asks for the list again by itself, which is why the labels
    // change without a call to DownloadHighscores.
    Highscores::AddNewHighscore("ann", 120);
    ASSERT_TRUE(StepUntil([&] { return labels[0]->text != "1. "; }));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"1. ann - 120", "2. cy - 100", "3. bob - 90", "4. ", "5. "}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Upload Successful", "ann: 120", "cy: 100", "bob: 90"}));
    ASSERT_EQ(highscores->highscoresList.size(), 3u);
    EXPECT_EQ(highscores->highscoresList[0].username, "ann");
    EXPECT_EQ(highscores->highscoresList[0].score, 120.0f);
}

TEST_F(HighscoresOnARealBoard, NamesArriveIntact) {
    Build(board.settings(), 8);
    // Each special name holds something a URL path could lose or misread: a space, a slash, a
    // percent sign, non-ASCII letters, a lone dot segment, query and fragment marks. The last one
    // is a backslash followed by the letter n, not a line break.
    const std::vector<std::string> names = {"ann lee", "a/b", "100%", "Zoë", "日本語", "..", "x+y?z#w", "tab\\n"};
    // Falling scores, 100 down to 93, make the board's order equal the order of the names, so
    // index i fits both.
    for (std::size_t i = 0; i < names.size(); ++i) UploadInt(names[i], 100 - static_cast<int>(i));
    highscores->DownloadHighscores();
    // Waits for the full count, as the download begun by Build may have brought a shorter list.
    ASSERT_TRUE(StepUntil([&] { return highscores->highscoresList.size() == names.size(); }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(highscores->highscoresList[i].username, names[i]);
        EXPECT_EQ(labels[i]->text, std::to_string(i + 1) + ". " + names[i] + " - " + std::to_string(100 - i));
    }
}

TEST_F(HighscoresOnARealBoard, LargeScoresShowInTheGeneralForm) {
    Build(board.settings());
    // 16 777 217 is the first whole number a float cannot hold: it reads as 16 777 216.
    UploadInt("big", 16777217);
    // A float holds this one exactly; it is the text that keeps seven significant digits, so
    // 1.2345678 becomes 1.234568E+07.
    UploadInt("mid", 12345678);
    UploadInt("ten", 10000000);
    // Seven digits still fit, so this stays plain, while ten million, one more, already turns into
    // 1E+07.
    UploadInt("low", 9999999);
    highscores->DownloadHighscores();
    ASSERT_TRUE(StepUntil([&] { return highscores->highscoresList.size() == 4; }));
    EXPECT_EQ(highscores->highscoresList[0].score, 16777216.0f);
    EXPECT_EQ(LabelTexts(),
              (std::vector<std::string>{"1. big - 1.677722E+07", "2. mid - 1.234568E+07", "3. ten - 1E+07",
                                        "4. low - 9999999", "5. "}));
}

TEST_F(HighscoresOnARealBoard, AScoreTheServerRefusesIsReportedWithoutTheWriteCode) {
    Build(board.settings());
    // The general form of ten million is "1E+07", not a whole number the board takes.
    Highscores::AddNewHighscore("ann", 1e7f);
    ASSERT_TRUE(StepUntil([&] { return LoggedStartingWith("Error uploading: "); }));
    // The message stops at host and port: the upload's path contains the write code.
    EXPECT_TRUE(Logged("Error uploading: http://127.0.0.1:" + std::to_string(board.port) +
                       ": the server answered HTTP 400"));
    for (const auto& line : log.texts()) EXPECT_EQ(line.find(board.codes.writeCode), std::string::npos) << line;
}

struct Fault {
    const char* what;
    FaultyHttpServer::Behaviour behaviour;
    // Filled in only for the Reply cases; the test also reads from it whether the fault lies in
    // the status or in the body.
    std::string reply;
};

class HighscoresAgainstAFaultyServer : public testing_support::BoardFixture {
protected:
    void SetUp() override {
        engine::HttpLimits limits;
        // Two tests depend on this value: more than 20 frames must pass within it, and the restart
        // test's 600 ms wait must outlast it.
        limits.totalTimeoutMs = 400;  // the silent server's case, without waiting 15 s
        engine.AddSystem<engine::CurlHttpClient>(limits);
    }
    static engine::WebBoardSettings BoardAt(const std::string& base) {
        // The address, the write code, the read code. The write code starts with a marker word, so
        // the log searches catch even its beginning.
        return {base + "/lb/", "WRITEcode_ThatMustNeverBeSeen_0123456789abcd", "0123456789abcdef01234567"};
    }
};

TEST_F(HighscoresAgainstAFaultyServer, EachFaultIsLoggedAndChangesNothing) {
    const Fault faults[] = {
        {"status 500", FaultyHttpServer::Behaviour::Reply, FaultyHttpServer::Status(500)},
        {"never answers", FaultyHttpServer::Behaviour::NeverAnswer, ""},
        {"cut off", FaultyHttpServer::Behaviour::CutOff, ""},
        {"10 MB", FaultyHttpServer::Behaviour::Huge, ""},
        {"a bad line", FaultyHttpServer::Behaviour::Reply, FaultyHttpServer::Status(200, "ann|120\nbob\ncy|5\n")},
        {"a score that is not a number", FaultyHttpServer::Behaviour::Reply,
         FaultyHttpServer::Status(200, "ann|12x\n")},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        FaultyHttpServer server(f.behaviour, f.reply);
        // An error left from the previous fault would end the next wait at once.
        log.Clear();
        framesStepped = 0;
        Build(BoardAt(server.url()));
        // Only a reply with status 200 gets as far as being parsed; status 500 and the empty
        // replies fail as requests.
        const bool parseFault = f.reply.find(" 200 ") != std::string::npos;
        // A failed request logs the error line; an unreadable body may show as a warning instead,
        // so either ends the wait.
        ASSERT_TRUE(StepUntil([&] {
            return LoggedStartingWith("Error Downloading: ") || !log.texts(engine::LogLevel::Warning).empty();
        }));
        if (!parseFault) {
            EXPECT_TRUE(LoggedStartingWith("Error Downloading: " + server.url() + ": ")) << log.texts().back();
        }
        // The frames went on while the request ran.
        if (f.behaviour == FaultyHttpServer::Behaviour::NeverAnswer) {
            EXPECT_GT(framesStepped, 20);
        }
        EXPECT_EQ(labels[0]->text, "1. Fetching...");
        EXPECT_EQ(labels[4]->text, "5. Fetching...");
        // The bad-line reply opens with a valid "ann|120", yet nothing of it may be kept: a reply
        // counts whole or not at all.
        EXPECT_TRUE(highscores->highscoresList.empty());

        Highscores::AddNewHighscore("ann", 120);
        // Either outcome will do, since a server answering 200 may well accept the upload. What
        // matters is that no line shows the write code.
        ASSERT_TRUE(StepUntil([&] { return LoggedStartingWith("Error uploading: ") || Logged("Upload Successful"); }));
        for (const auto& line : log.texts())
            EXPECT_EQ(line.find("WRITEcode"), std::string::npos) << line;
        engine.UnloadScene();
    }
}

TEST_F(HighscoresAgainstAFaultyServer, ARefusedConnectionIsLoggedAndChangesNothing) {
    const std::string base = "http://127.0.0.1:" + std::to_string(FaultyHttpServer::RefusingPort());
    Build(BoardAt(base));
    ASSERT_TRUE(StepUntil([&] { return LoggedStartingWith("Error Downloading: " + base + ": "); }));
    EXPECT_EQ(labels[0]->text, "1. Fetching...");
    // This routine takes its settings as an argument, so it is given the same dead address as the
    // component.
    highscores->StartRoutine(KartGame::Track::UploadNewHighscore(*highscores, BoardAt(base), "ann", 120));
    ASSERT_TRUE(StepUntil([&] { return LoggedStartingWith("Error uploading: " + base + ": "); }));
    for (const auto& line : log.texts()) EXPECT_EQ(line.find("WRITEcode"), std::string::npos) << line;
}

TEST_F(HighscoresAgainstAFaultyServer, ARestartWhileARequestIsOutResumesNothingThatIsGone) {
    FaultyHttpServer server(FaultyHttpServer::Behaviour::NeverAnswer);
    Build(BoardAt(server.url()));
    Step(3);
    // The restart destroys the waiting routine; its request is still out.
    Build(BoardAt(server.url()));
    ASSERT_TRUE(StepUntil([&] { return LoggedStartingWith("Error Downloading: "); }));
    // Both requests time out; only the routine of the live scene hears of it.
    const auto start = std::chrono::steady_clock::now();
    // The result is ignored because the condition is just a clock: frames go on for 600 ms, longer
    // than the 400 ms limit, so a late second error would have time to appear.
    StepUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(600); });
    int errors = 0;
    // The comparison adds 1 for a line that starts with the prefix and 0 otherwise.
    for (const auto& line : log.texts()) errors += line.rfind("Error Downloading: ", 0) == 0;
    EXPECT_EQ(errors, 1);
    // Proves that both requests really went out, so the single error is not due to one never being
    // sent.
    EXPECT_EQ(server.connections(), 2);
}

// With a client the test answers itself: what the client does in game time.
class HighscoresScripted : public testing_support::BoardFixture {
protected:
    // The engine owns the client; this only points at it.
    engine::ScriptedHttpClient* http = nullptr;
    void SetUp() override { http = &engine.AddSystem<engine::ScriptedHttpClient>(); }
    static engine::WebBoardSettings Board() { return {"http://board/lb/", "W_code", "abc123"}; }
};

TEST_F(HighscoresScripted, RefreshesEveryThirtySecondsOfGameTimeAndStandsStillWhilePaused) {
    Build(Board());
    Step(1);
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_EQ(http->requests()[0], "http://board/lb/abc123/pipe/");
    StepSeconds(29.9);
    EXPECT_EQ(http->requests().size(), 1u);
    // Crosses 30 s in total. The first request is still unanswered, so the refresh does not wait
    // for a reply.
    StepSeconds(0.2);
    EXPECT_EQ(http->requests().size(), 2u);
    engine.time().SetTimeScale(0);
    // Four refresh periods of stepping, but no game time passes at scale 0.
    StepSeconds(120);
    EXPECT_EQ(http->requests().size(), 2u);
    engine.time().SetTimeScale(1);
    StepSeconds(30);
    EXPECT_EQ(http->requests().size(), 3u);
}

TEST_F(HighscoresScripted, AReplyForARoutineThatIsGoneIsDropped) {
    Build(Board());
    Step(1);
    ASSERT_EQ(http->pendingCount(), 1u);
    // A restart while the first download is out: the new scene asks again.
    Build(Board());
    Step(1);
    // The restart did not withdraw the first request, so both are waiting.
    ASSERT_EQ(http->pendingCount(), 2u);
    // Requests are answered oldest first, so "old" goes to the destroyed scene's routine and "new"
    // to the live one. The first field is the error, the second the body.
    http->CompleteNext({"old", {}});
    http->CompleteNext({"new", {}});
    Step(2);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Error Downloading: new"}));
}

TEST_F(HighscoresScripted, TheUploadGoesToTheWritePathAndDownloadsAgain) {
    Build(Board());
    Step(1);
    http->CompleteNext({{}, "ann|120\n"});
    Step(1);
    // An answer laid ready in advance lets the upload finish within one step, so the download
    // after it is also out by the count below.
    http->Queue({{}, ""});
    Highscores::AddNewHighscore("a b/c", 7.5f);
    Step(1);
    ASSERT_EQ(http->requests().size(), 3u);
    const char point = KartGame::Track::UserDecimalSeparator();
    // An unescaped slash in the name would split it into two path segments. The score uses the
    // user's decimal separator, escaped too: 7.5 is sent as 7%2E5, or as 7%2C5 where a comma is
    // used.
    EXPECT_EQ(http->requests()[1], std::string("http://board/lb/W_code/add/a%20b%2Fc/7") + (point == '.' ? "%2E" : "%2C") + "5");
    EXPECT_EQ(http->requests()[2], "http://board/lb/abc123/pipe/");
}

TEST_F(HighscoresScripted, TheInstanceIsTheLastWokenAndGoesWithIt) {
    Build(Board());
    EXPECT_EQ(Highscores::instance, highscores);
    engine.UnloadScene();
    EXPECT_EQ(Highscores::instance, nullptr);
    // The call is static, so it can come with no component alive; it then only warns.
    Highscores::AddNewHighscore("ann", 1);
    EXPECT_EQ(log.texts(engine::LogLevel::Warning),
              (std::vector<std::string>{"AddNewHighscore: there is no Highscores in the scene"}));
}

TEST_F(HighscoresScripted, WithTheBoardOffNothingIsAskedAndAnUploadSaysWhy) {
    Build({});
    // Long enough for two refreshes, had the board been on.
    StepSeconds(61);
    EXPECT_TRUE(http->requests().empty());
    EXPECT_EQ(labels[0]->text, "1. Fetching...");
    Highscores::AddNewHighscore("ann", 1);
    highscores->StartRoutine(KartGame::Track::UploadNewHighscore(*highscores, {}, "ann", 1));
    // One line from each route, the component's and the track manager's. The round brackets select
    // the vector constructor that makes two copies.
    EXPECT_EQ(log.texts(), (std::vector<std::string>(
                               2, "Error uploading: the web high-score board is off (see services.json)")));
}

TEST_F(HighscoresScripted, TheBoardOfServicesJsonServesWhenTheComponentHasNone) {
    engine::ServicesSettings services;
    services.webBoard = Board();
    // The component's own settings are as empty as in the test above; this system alone makes the
    // request go out.
    engine.AddSystem<engine::ServicesConfig>(services);
    Build({});
    Step(1);
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_EQ(http->requests()[0], "http://board/lb/abc123/pipe/");
}

}  // namespace
