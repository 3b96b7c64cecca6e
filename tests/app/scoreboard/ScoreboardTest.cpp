// The board server: its store, its answers to every kind of request, and
// the server itself on 127.0.0.1; each of them on both stores, a real SQLite
// file and a real PostgreSQL server started for the test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "tests/app/scoreboard/ServerProcess.h"
#include "tests/app/scoreboard/TempPostgres.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace app::scoreboard;
using testing_support::TempFolder;

std::unique_ptr<ScoreboardStore> OpenStore(const std::filesystem::path& file) {
    auto store = ScoreboardStore::Open(file);
    EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error());
    return std::move(store).value();
}

std::string Pipe(ScoreboardStore& store, const BoardCodes& codes) {
    return Answer(store, "/lb/" + codes.readCode + "/pipe/").body;
}

enum class Kind { Sqlite, Postgres };

// A database of the test's own in one of the stores: `db` is what --db would say.
class EachStore : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Sqlite) {
            db = (folder / "b.sqlite").string();
        } else {
            postgres = std::make_unique<testing_support::TempPostgres>();
            if (!postgres->installed()) GTEST_SKIP() << postgres->problem();
            ASSERT_EQ(postgres->problem(), "");
            db = postgres->NewDatabase();
        }
        store = Open();
        ASSERT_TRUE(store);
    }
    std::unique_ptr<ScoreboardStore> Open() {
        auto opened = ScoreboardStore::OpenNamed(db, 8);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    TempFolder folder;
    std::unique_ptr<testing_support::TempPostgres> postgres;
    std::string db;
    std::unique_ptr<ScoreboardStore> store;
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(BothStores, EachStore, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

TEST_P(EachStore, CodesHaveTheirFormsAndComeFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const BoardCodes c = store->CreateBoard().value();
        EXPECT_TRUE(IsWriteCodeForm(c.writeCode)) << c.writeCode;
        EXPECT_TRUE(IsReadCodeForm(c.readCode)) << c.readCode;
        EXPECT_TRUE(seen.insert(c.writeCode).second);
        EXPECT_TRUE(seen.insert(c.readCode).second);
    }
}

TEST(ScoreboardStore, TheWriteCodeIsNotKeptInTheClear) {
    TempFolder folder;
    BoardCodes codes;
    {
        auto store = OpenStore(folder / "b.sqlite");
        codes = store->CreateBoard().value();
        ASSERT_TRUE(store->Add(codes.writeCode, "ann", 1).value());
    }
    for (const char* file : {"b.sqlite", "b.sqlite-wal"}) {
        if (!std::filesystem::exists(folder / file)) continue;
        EXPECT_EQ(TempFolder::Read(folder / file).find(codes.writeCode), std::string::npos) << file;
    }
}

TEST_P(EachStore, BestFirstOneEntryPerNameAtMostAHundred) {
    const BoardCodes a = store->CreateBoard().value();
    const BoardCodes b = store->CreateBoard().value();
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(store->Add(a.writeCode, "p" + std::to_string(i), i).value());
    ASSERT_TRUE(store->Add(a.writeCode, "p10", 5).value());    // worse: kept at 10
    ASSERT_TRUE(store->Add(a.writeCode, "p0", 1000).value());  // better: moves to the top
    const auto list = store->List(a.readCode).value().value();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kListLimit));
    EXPECT_EQ(list[0].name, "p0");
    EXPECT_EQ(list[0].score, 1000);
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].score, 150 - static_cast<int>(i));
        EXPECT_EQ(list[i].name, "p" + std::to_string(list[i].score));
    }
    // Boards are apart.
    EXPECT_TRUE(store->List(b.readCode).value().value().empty());
    EXPECT_FALSE(store->List("0123456789abcdef01234567").value().has_value());
    EXPECT_FALSE(store->Add(b.readCode, "x", 1).value());
}

TEST_P(EachStore, ARestartKeepsTheBoards) {
    const BoardCodes codes = store->CreateBoard().value();
    ASSERT_EQ(Answer(*store, "/lb/" + codes.writeCode + "/add/ann/120").status, 200);
    store.reset();
    store = Open();
    EXPECT_EQ(Pipe(*store, codes), "ann|120\n");
    EXPECT_EQ(Answer(*store, "/lb/" + codes.writeCode + "/add/bob/130").status, 200);
    EXPECT_EQ(Pipe(*store, codes), "bob|130\nann|120\n");
}

TEST(ScoreboardStore, AFileThatIsNotADatabaseIsAClearError) {
    TempFolder folder;
    TempFolder::Write(folder / "b.sqlite", std::string(4096, 'x'));
    auto store = ScoreboardStore::Open(folder / "b.sqlite");
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().find("not a scoreboard database"), std::string::npos) << store.error();
}

TEST_P(EachStore, BadRequestsAreRefusedAndChangeNothing) {
    const BoardCodes c = store->CreateBoard().value();
    ASSERT_EQ(Answer(*store, "/lb/" + c.writeCode + "/add/ann/120").status, 200);
    const std::string before = Pipe(*store, c);
    const std::string w = "/lb/" + c.writeCode + "/add/";
    const std::string otherWrite(44, 'A');
    const std::pair<std::string, int> cases[] = {
        {"/lb/" + otherWrite + "/add/bob/1", 404},                 // unknown write code
        {"/lb/" + c.readCode + "/add/bob/1", 404},                  // the read code cannot write
        {"/lb/" + c.writeCode + "/pipe/", 404},                     // nor the write code read
        {"/lb/0123456789abcdef01234567/pipe/", 404},                // unknown read code
        {"/lb/" + c.writeCode + "'--/add/bob/1", 404},             // a code with SQL in it
        {w + "bob/1/extra", 404},
        {w + "bob", 404},
        {"/lb/", 404},
        {"/board/" + c.writeCode, 404},                             // a board page is only ever by its read code
        {"/board/0123456789abcdef01234567", 404},
        {"/board/" + c.readCode + "/x", 404},
        {"/other/" + c.writeCode + "/add/bob/1", 404},
        {w + "/1", 400},                                            // empty name
        {w + std::string(65, 'a') + "/1", 400},                    // 65 bytes
        {w + "%C3%28/1", 400},                                      // not UTF-8
        {w + "%C0%AF/1", 400},                                      // overlong "/"
        {w + "%ED%A0%80/1", 400},                                   // a surrogate
        {w + "a%7Cb/1", 400},                                       // "|"
        {w + "a%0Ab/1", 400},                                       // line feed
        {w + "a%00b/1", 400},                                       // NUL
        {w + "a%C2%85b/1", 400},                                    // U+0085, a C1 line break
        {w + "a%C2%9B2J/1", 400},                                   // U+009B, a terminal's CSI
        {w + "a%E2%80%A8b/1", 400},                                 // U+2028 line separator
        {w + "a%E2%80%A9b/1", 400},                                 // U+2029 paragraph separator
        {w + "a%E2%80%AAb/1", 400},                                 // U+202A, the first embedding
        {w + "a%E2%80%AEb/1", 400},                                 // U+202E right-to-left override
        {w + "a%E2%81%A6b/1", 400},                                 // U+2066, the first isolate
        {w + "a%E2%81%A9b/1", 400},                                 // U+2069 pop directional isolate
        {w + "a%2/1", 400},                                         // broken escape
        {w + "bob/2147483648", 400},
        {w + "bob/-2147483649", 400},
        {w + "bob/1.5", 400},
        {w + "bob/1E%2B07", 400},
        {w + "bob/+1", 400},
        {w + "bob/", 400},
        {w + "bob/%20", 400},
        {w + "bob/0x10", 400},
    };
    for (const auto& [target, status] : cases) {
        const Reply r = Answer(*store, target);
        EXPECT_EQ(r.status, status) << target << " -> " << r.body;
    }
    EXPECT_EQ(Pipe(*store, c), before);
    // The limits themselves are accepted.
    const std::pair<std::string, std::string> edges[] = {
        {std::string(64, 'z'), "2147483647"}, {"%E6%97%A5", "-2147483648"}, {"a%2Fb", "0"},
        // Neighbours of the refused ranges: U+00A0, U+2027, U+202F, U+2065, U+206A.
        {"%C2%A0", "1"}, {"%E2%80%A7", "1"}, {"%E2%80%AF", "1"}, {"%E2%81%A5", "1"}, {"%E2%81%AA", "1"}};
    for (const auto& [name, score] : edges) EXPECT_EQ(Answer(*store, w + name + "/" + score).status, 200) << name;
}

// The whole server on a free port of 127.0.0.1, in this process.
class ServerOnLoopback : public EachStore {
protected:
    void SetUp() override {
        EachStore::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        codes = store->CreateBoard().value();
        server = std::make_unique<ScoreboardServer>(*store, 16, 0);
        port = server->Bind("127.0.0.1", 0).value();
        thread = std::thread([this] { server->Run(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        if (!server) return;
        server->Stop();
        thread.join();
    }
    BoardCodes codes;
    std::unique_ptr<ScoreboardServer> server;
    int port = 0;
    std::thread thread;
};

INSTANTIATE_TEST_SUITE_P(BothStores, ServerOnLoopback, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

TEST_P(ServerOnLoopback, ConcurrentAddsFromEightThreadsAllLand) {
    constexpr int kThreads = 8, kEach = 12;
    std::vector<std::thread> clients;
    std::atomic<int> ok{0};
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            for (int i = 0; i < kEach; ++i) {
                const int score = t * kEach + i;
                auto res = client.Get("/lb/" + codes.writeCode + "/add/t" + std::to_string(t) + "%20n" +
                                      std::to_string(i) + "/" + std::to_string(score));
                if (res && res->status == 200) ++ok;
            }
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(ok.load(), kThreads * kEach);
    const auto list = store->List(codes.readCode).value().value();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kThreads * kEach));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int score = kThreads * kEach - 1 - static_cast<int>(i);
        EXPECT_EQ(list[i].score, score);
        EXPECT_EQ(list[i].name, "t" + std::to_string(score / kEach) + " n" + std::to_string(score % kEach));
    }
}

TEST_P(ServerOnLoopback, SpeaksTheWireFormatOverHttp) {
    httplib::Client client("127.0.0.1", port);
    auto add = client.Get("/lb/" + codes.writeCode + "/add/a%2Fb%20c/42");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status, 200);
    auto list = client.Get("/lb/" + codes.readCode + "/pipe/");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(list->body, "a/b c|42\n");
    auto post = client.Post("/lb/" + codes.writeCode + "/add/x/1", "", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    auto bad = client.Get("/lb/" + codes.writeCode + "/add/a%7Cb/1");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto again = client.Get("/lb/" + codes.readCode + "/pipe/");
    ASSERT_TRUE(again);  // a failed request is a failure, not a crash of the whole test program
    EXPECT_EQ(again->body, "a/b c|42\n");
}

// An answered add survives the server being killed at once after it.
TEST_P(EachStore, AnAnsweredAddSurvivesAKilledServer) {
    const BoardCodes codes = store->CreateBoard().value();
    testing_support::ServerProcess server(db, 4, 0);
    ASSERT_NE(server.port, 0);
    httplib::Client client("127.0.0.1", server.port);
    auto res = client.Get("/lb/" + codes.writeCode + "/add/ann/120");
    server.Kill();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    store.reset();
    EXPECT_EQ(Pipe(*Open(), codes), "ann|120\n");
}

TEST(ScoreboardCommand, NewPrintsTheCodesAndServeSaysWhereItListens) {
    TempFolder folder;
    const std::string db = (folder / "b.sqlite").string();
    const auto made = testing_support::RunNotekart("scoreboard new --db " + db);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(made.output.find("write code (secret; privateCode): "), std::string::npos) << made.output;
    EXPECT_NE(made.output.find(db), std::string::npos);

    const auto bad = testing_support::RunNotekart("scoreboard serve --db " + db + " --port 70000");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--port"), std::string::npos) << bad.output;
    EXPECT_EQ(testing_support::RunNotekart("scoreboard frobnicate").exitCode, 2);

    // An address of a store this server does not speak is refused, and no
    // file or folder is made of it (it once became a folder named "postgresql:").
    for (const std::string db : {"mysql://host/boards", "Redis://x", "file+x://y", "s3://bucket/b.sqlite"}) {
        for (const char* verb : {"new", "serve"}) {
            const auto refused = testing_support::RunNotekart(std::string("scoreboard ") + verb + " --db " + db,
                                                              "cd " + folder.path().string() + " &&");
            EXPECT_EQ(refused.exitCode, 2) << verb << " " << db << ": " << refused.output;
            EXPECT_NE(refused.output.find("--db needs"), std::string::npos) << refused.output;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("b.sqlite", 0), 0u) << entry.path();

    // Serve on a free port, read the line that says where, then stop it as Ctrl-C would.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(NOTEKART_EXE, NOTEKART_EXE, "scoreboard", "serve", "--db", db.c_str(), "--port", "0",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* pipe = ::fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    const std::string said = line;
    EXPECT_EQ(said.rfind("notekart scoreboard: listening on http://127.0.0.1:", 0), 0u) << said;
    EXPECT_NE(said.find("database " + db), std::string::npos) << said;
    const int servedPort = std::atoi(said.c_str() + said.find("127.0.0.1:") + 10);
    httplib::Client client("127.0.0.1", servedPort);
    auto res = client.Get("/lb/0123456789abcdef01234567/pipe/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    ::kill(pid, SIGINT);
    std::string rest;
    while (std::fgets(line, sizeof line, pipe)) rest += line;
    std::fclose(pipe);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(rest.find("stopped"), std::string::npos) << rest;
}

}  // namespace
