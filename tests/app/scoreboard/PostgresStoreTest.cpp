// What only a database server brings: it can be unreachable at the start, go
// away while the board server runs, and be shared by several board servers.
// Against a real PostgreSQL server started for each test.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <atomic>
#include <thread>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/core/Log.h"
#include "tests/app/scoreboard/ServerProcess.h"
#include "tests/app/scoreboard/TempPostgres.h"
#include "tests/support/RunNotekart.h"

namespace {

using namespace app::scoreboard;
using testing_support::TempPostgres;

#define START_POSTGRES(pg)                                         \
    TempPostgres pg;                                               \
    if (!pg.installed()) GTEST_SKIP() << pg.problem();             \
    ASSERT_EQ(pg.problem(), "")

TEST(PostgresStore, AnUnreachableDatabaseAtTheStartIsAClearErrorAndExit1) {
    // A port nobody listens on: taken from a server that is then stopped.
    START_POSTGRES(pg);
    pg.Stop();
    const std::string address =
        "postgresql://notekart:s3cret-word@127.0.0.1:" + std::to_string(pg.port()) + "/boards";
    for (const char* verb : {"new", "serve"}) {
        const auto run = testing_support::RunNotekart(std::string("scoreboard ") + verb + " --db " + address);
        EXPECT_EQ(run.exitCode, 1) << verb << ": " << run.output;
        EXPECT_NE(run.output.find("cannot reach the database"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("s3cret-word"), std::string::npos) << run.output;
    }
}

TEST(PostgresStore, ADatabaseWithTablesOfAnotherShapeIsRefused) {
    START_POSTGRES(pg);
    const std::string db = pg.NewDatabase();
    PGconn* conn = PQconnectdb(db.c_str());
    PQclear(PQexec(conn, "CREATE TABLE boards(id INTEGER, owner TEXT)"));
    PQfinish(conn);
    auto store = ScoreboardStore::OpenNamed(db, 2);
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().find("not a scoreboard database"), std::string::npos) << store.error();
}

// The database stops under a running board server: requests get 500 (and a
// log line), never a crash or a hang; once it is back, the same server
// serves again without a restart, and nothing answered 200 was lost.
TEST(PostgresStore, ADatabaseThatGoesAwayWhileServingIs500UntilItIsBack) {
    START_POSTGRES(pg);
    const std::string db = pg.NewDatabase();
    auto store = std::move(ScoreboardStore::OpenNamed(db, 4).value());
    const BoardCodes codes = store->CreateBoard().value();
    ScoreboardServer server(*store, 4, 1);
    const int port = server.Bind("127.0.0.1", 0).value();
    std::thread serving([&] { server.Run(); });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const std::string add = "/lb/" + codes.writeCode + "/add/", pipe = "/lb/" + codes.readCode + "/pipe/";
    // Several connections in the pool, all of them broken by the stop.
    std::vector<std::thread> warm;
    for (int i = 0; i < 4; ++i)
        warm.emplace_back([&, i] {
            httplib::Client("127.0.0.1", port).Get(add + "w" + std::to_string(i) + "/" + std::to_string(i + 1));
        });
    for (auto& t : warm) t.join();
    ASSERT_EQ(client.Get(add + "ann/120")->status, 200);

    pg.Stop();
    {
        engine::LogCapture capture;
        for (const std::string& target : {add + "bob/130", pipe, "/board/" + codes.readCode}) {
            auto res = client.Get(target);
            ASSERT_TRUE(res) << target;
            EXPECT_EQ(res->status, 500) << target;
        }
        std::string logged;
        for (const std::string& line : capture.texts()) logged += line + "\n";
        EXPECT_NE(logged.find("cannot reach the database"), std::string::npos) << logged;
    }

    ASSERT_TRUE(pg.Start());
    auto again = client.Get(add + "cid/140");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    auto list = client.Get(pipe);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "cid|140\nann|120\nw3|4\nw2|3\nw1|2\nw0|1\n");
    server.Stop();
    serving.join();
}

// Two board servers, each a process of its own with its own connections, on
// one database made empty for them: both make the tables at once, and each
// sees what the other stored.
TEST(PostgresStore, TwoServerProcessesOnOneDatabaseSeeTheSameBoards) {
    START_POSTGRES(pg);
    const std::string db = pg.NewDatabase();
    testing_support::ServerProcess first(db, 4, 5), second(db, 4, 5);
    ASSERT_NE(first.port, 0);
    ASSERT_NE(second.port, 0);
    const BoardCodes codes = std::move(ScoreboardStore::OpenNamed(db, 1).value())->CreateBoard().value();
    const std::string add = "/lb/" + codes.writeCode + "/add/", pipe = "/lb/" + codes.readCode + "/pipe/";

    // Adds to both at once, the same names through both: one best entry each.
    constexpr int kEach = 20;
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int port : {first.port, second.port})
        clients.emplace_back([&, port] {
            httplib::Client client("127.0.0.1", port);
            for (int i = 0; i < kEach; ++i) {
                // Through the first server "n<i>" scores i, through the second 100 + i.
                const int score = (port == first.port ? 0 : 100) + i;
                auto res = client.Get(add + "n" + std::to_string(i) + "/" + std::to_string(score));
                if (res && res->status == 200) ++ok;
            }
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(ok.load(), 2 * kEach);
    std::string expected;
    for (int i = kEach - 1; i >= 0; --i) expected += "n" + std::to_string(i) + "|" + std::to_string(100 + i) + "\n";
    for (int port : {first.port, second.port}) {
        auto res = httplib::Client("127.0.0.1", port).Get(pipe);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, expected) << port;
    }
}

}  // namespace
