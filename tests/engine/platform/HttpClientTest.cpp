/*
 * Runs the curl-based HTTP client against a local server that misbehaves on demand, and checks
 * what the caller gets back. Get hands out a pending operation at once, and Await polls it until
 * the reply is there or a limit passes. Failures must arrive as a reply with an error text that
 * starts with the scheme, host and port and does not repeat the path, since the path can carry a
 * write code. The last test covers HostOf, which cuts a URL down to those parts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/platform/CurlHttpClient.h"
#include "tests/support/FaultyHttpServer.h"

namespace {

using testing_support::FaultyHttpServer;
using Clock = std::chrono::steady_clock;

// Waits (in real time) for a request to end; fails the test after `limit`.
engine::HttpReply Await(const engine::PendingOperation<engine::HttpReply>& op, std::chrono::milliseconds limit) {
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto deadline = Clock::now() + limit;
    while (!op.IsDone() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(op.IsDone()) << "the request did not end in time";
    return op.IsDone() ? op.result() : engine::HttpReply{"(still running)", {}};
}

// An upper bound, not a delay: Await returns within a few milliseconds of the request ending.
constexpr auto kLong = std::chrono::milliseconds(10000);
// Stands for a write code in the path: no error text may repeat it.
const std::string kSecretPath = "/lb/SECRETwriteCODE_0123456789abcdefghijklmnopqr/add/ann/120";

struct FaultCase {
    const char* what;
    FaultyHttpServer::Behaviour behaviour;
    std::string reply;
    // Left empty where the rest of the text is not pinned down; then just the prefix and the
    // absence of the path are checked.
    std::string expectedError;  // after "http://127.0.0.1:<port>: "
};

TEST(CurlHttpClient, EachFaultIsAnErrorNamingTheHostAndNeverThePath) {
    const FaultCase cases[] = {
        {"status 500", FaultyHttpServer::Behaviour::Reply, FaultyHttpServer::Status(500, "oops"),
         "the server answered HTTP 500"},
        {"status 404", FaultyHttpServer::Behaviour::Reply, FaultyHttpServer::Status(404), "the server answered HTTP 404"},
        {"redirect", FaultyHttpServer::Behaviour::Reply,
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n",
         "the server answered HTTP 302 (redirects are not followed)"},
        {"cut off mid-body", FaultyHttpServer::Behaviour::CutOff, "", ""},
        {"10 MB reply", FaultyHttpServer::Behaviour::Huge, "", "the reply is larger than 1048576 bytes"},
    };
    // One client serves all the cases while each case gets a new server, so a failed request must
    // not spoil the next one.
    engine::CurlHttpClient client;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyHttpServer server(c.behaviour, c.reply);
        const engine::HttpReply reply = Await(client.Get(server.url() + kSecretPath), kLong);
        ASSERT_FALSE(reply.ok());
        const std::string prefix = server.url() + ": ";
        // rfind with position 0 can match only at the start, so this asks whether the error begins
        // with the prefix.
        EXPECT_EQ(reply.error.rfind(prefix, 0), 0u) << reply.error;
        if (!c.expectedError.empty()) {
            EXPECT_EQ(reply.error, prefix + c.expectedError);
        }
        EXPECT_EQ(reply.error.find("SECRET"), std::string::npos) << reply.error;
        EXPECT_EQ(reply.error.find("/lb/"), std::string::npos) << reply.error;
        // A failed request hands over no partial content, neither the "oops" of the status 500 nor
        // the part of a huge reply that had already arrived.
        EXPECT_TRUE(reply.body.empty());
    }
}

TEST(CurlHttpClient, RefusedConnectionIsAnError) {
    engine::CurlHttpClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(FaultyHttpServer::RefusingPort());
    const engine::HttpReply reply = Await(client.Get(url + kSecretPath), kLong);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error.rfind(url + ": ", 0), 0u) << reply.error;
    EXPECT_EQ(reply.error.find("SECRET"), std::string::npos) << reply.error;
}

TEST(CurlHttpClient, ASilentServerTimesOutWithoutBlockingTheCaller) {
    engine::HttpLimits limits;
    // Short enough for a quick test, yet well above the 100 ms allowed for Get below, so a Get
    // that waited for the request would be noticed.
    limits.totalTimeoutMs = 300;
    engine::CurlHttpClient client(limits);
    FaultyHttpServer server(FaultyHttpServer::Behaviour::NeverAnswer);
    const auto start = Clock::now();
    auto op = client.Get(server.url() + kSecretPath);
    // Get returns at once: the request runs on the worker.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(op.IsDone());
    const engine::HttpReply reply = Await(op, kLong);
    const auto took = Clock::now() - start;
    ASSERT_FALSE(reply.ok());
    EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;
    // The lower bound shows that the request ended by its timeout and not by an early failure; 50
    // ms of slack allow for timer differences.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_EQ(reply.error.find("SECRET"), std::string::npos) << reply.error;
}

TEST(CurlHttpClient, ABodyUpToTheCapArrivesWhole) {
    std::string body;
    // Lines are added until the body has at least 1048576 - 20 = 1048556 bytes. The lines near the
    // end are 16 bytes long, so the loop stops at 1048564, which is 12 bytes under the cap.
    for (int i = 0; body.size() < (1u << 20) - 20; ++i) body += "name" + std::to_string(i) + "|" + std::to_string(i) + "\n";
    FaultyHttpServer server(FaultyHttpServer::Behaviour::Reply, FaultyHttpServer::Status(200, body));
    engine::CurlHttpClient client;
    const engine::HttpReply reply = Await(client.Get(server.url() + "/lb/x/pipe/"), kLong);
    EXPECT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.body, body);
}

TEST(CurlHttpClient, OnlyHttpIsSpoken) {
    engine::CurlHttpClient client;
    const engine::HttpReply reply = Await(client.Get("file:///etc/passwd"), kLong);
    EXPECT_FALSE(reply.ok());
    EXPECT_TRUE(reply.body.empty());
}

TEST(CurlHttpClient, GoingAwayEndsRequestsStillRunning) {
    FaultyHttpServer server(FaultyHttpServer::Behaviour::NeverAnswer);
    // Declared outside the block so that it outlives the client and can be examined after the
    // client is destroyed.
    engine::PendingOperation<engine::HttpReply> op;
    const auto start = Clock::now();
    {
        engine::CurlHttpClient client;
        op = client.Get(server.url() + "/lb/x/pipe/");
        // Gives the worker time to start the request, so that the destructor meets one in
        // progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The client did not wait out the 15 s timeout, and nobody waits forever.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(op.IsDone());
    EXPECT_FALSE(op.result().ok());
}

TEST(HostOf, KeepsSchemeHostAndPortOnly) {
    // Credentials are dropped along with path and query, and a query ends the host even when no
    // slash comes before it. Without a host to name, a neutral phrase takes its place, so the
    // input is not echoed.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8787/lb/CODE/add/a/1", "http://127.0.0.1:8787"},
        {"https://user:pw@example.org/lb/x?y=1", "https://example.org"},
        {"http://example.org", "http://example.org"},
        {"http://h?code=1", "http://h"},
        {"not a url", "the server"},
        {"http:///path", "the server"},
    };
    for (auto [url, host] : cases) EXPECT_EQ(engine::HostOf(url), host) << url;
}

}  // namespace
