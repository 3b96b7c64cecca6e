// The board server against clients that misbehave, over real sockets on
// 127.0.0.1: heads over the caps, heads that never end, many slow clients at
// once, pipelined requests, a port another server holds, a damaged database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/scoreboard/RequestHead.h"
#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/core/Log.h"
#include "tests/app/scoreboard/ServerProcess.h"
#include "tests/support/RunNotekart.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace app::scoreboard;
using namespace std::chrono_literals;
using testing_support::TempFolder;

// Hang guard for every socket of these tests; nothing here should come near it.
constexpr auto kGuard = 20s;

struct LoopbackServer {
    explicit LoopbackServer(const std::filesystem::path& db, int threads = 4, int keepAliveSeconds = 5,
                            std::chrono::milliseconds headDeadline = 5s)
        : store(std::move(ScoreboardStore::Open(db).value())),
          codes(store->CreateBoard().value()),
          server(*store, threads, keepAliveSeconds, headDeadline),
          port(server.Bind("127.0.0.1", 0).value()),
          thread([this] { server.Run(); }) {
        while (!server.IsRunning()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        server.Stop();
        thread.join();
    }
    std::unique_ptr<ScoreboardStore> store;
    BoardCodes codes;
    ScoreboardServer server;
    int port;
    std::thread thread;
};

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval guard{std::chrono::duration_cast<std::chrono::seconds>(kGuard).count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    return fd;
}

// Sends what it can of `bytes` (the server may stop reading and answer
// early), then reads until the server closes or the guard ends.
std::string Exchange(int port, const std::string& bytes) {
    const int fd = Connect(port);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string got;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Get(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

TEST(RequestHead, EndsAtTheBlankLineAndSaysWhetherTheConnectionStays) {
    using State = RequestHead::State;
    struct Case {
        const char* what;
        std::string bytes;
        State state;
        bool keepAlive;
    };
    const Case cases[] = {
        {"HTTP/1.1 keeps", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, true},
        {"bare line feeds", "GET /a HTTP/1.1\nHost: x\n\n", State::Complete, true},
        {"HTTP/1.0 closes", "GET /a HTTP/1.0\r\n\r\n", State::Complete, false},
        {"HTTP/1.0 asking to keep", "GET /a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", State::Complete, true},
        {"close among tokens", "GET /a HTTP/1.1\r\nConnection: foo, Close\r\n\r\n", State::Complete, false},
        {"a body is not read", "GET /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", State::Complete, false},
        {"chunked", "GET /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", State::Complete, false},
        {"an empty body is none", "GET /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Complete, true},
        {"no blank line yet", "GET /a HTTP/1.1\r\nHost: x\r\n", State::Incomplete, true},
        {"half a request line", "GE", State::Incomplete, true},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", State::Malformed, true},
        {"no version", "GET /a\r\n\r\n", State::Malformed, true},
        {"space in the target", "GET /a b HTTP/1.1\r\n\r\n", State::Malformed, true},
        {"space before a colon", "GET /a HTTP/1.1\r\nHost : x\r\n\r\n", State::Malformed, true},
        {"folded line", "GET /a HTTP/1.1\r\nX: a\r\n b\r\n\r\n", State::Malformed, true},
        {"no colon", "GET /a HTTP/1.1\r\nHost\r\n\r\n", State::Malformed, true},
        {"unfinished and over the cap", "GET /a HTTP/1.1\r\nX: " + std::string(kMaxHeadBytes, 'x'), State::TooLarge, true},
    };
    for (const Case& c : cases) {
        const RequestHead head = ParseRequestHead(c.bytes);
        EXPECT_EQ(head.state, c.state) << c.what;
        if (head.state == State::Complete) {
            EXPECT_EQ(head.keepAlive, c.keepAlive) << c.what;
            EXPECT_EQ(head.method, "GET") << c.what;
            EXPECT_EQ(head.target, "/a") << c.what;
            EXPECT_EQ(c.bytes.substr(head.bytes), c.bytes.find("abc") != std::string::npos ? "abc" : "") << c.what;
        }
    }
}

TEST(ServerLimits, HeadsOverTheCapsAre431AndTheServerStaysSmall) {
    TempFolder folder;
    LoopbackServer s(folder / "b.sqlite");
    const std::string pipe = "/lb/" + s.codes.readCode + "/pipe/";
    std::string manyLines, flood;
    for (int i = 0; i < 101; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
    // 64 MB of header lines: read to the cap, answered, the rest never kept.
    for (int i = 0; flood.size() < 64u << 20; ++i) flood += "X-Flood: " + std::string(100, 'f') + "\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"101 header lines", Get(pipe, manyLines)},
        {"one 17 KB header", Get(pipe, "X-Big: " + std::string(17 * 1024, 'b') + "\r\n")},
        {"a 17 KB target", Get(pipe + "?" + std::string(17 * 1024, 'q'))},
        {"a 64 MB flood", Get(pipe, flood)},
    };
    for (const auto& [what, request] : cases) {
        const std::string reply = Exchange(s.port, request);
        EXPECT_EQ(reply.rfind("HTTP/1.1 431 ", 0), 0u) << what << ": " << reply.substr(0, 80);
    }
    // Just within the caps (100 header lines with Host and Connection) is served.
    std::string hundred;
    for (int i = 0; i < 98; ++i) hundred += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Exchange(s.port, Get(pipe, hundred + "Connection: close\r\n")).rfind("HTTP/1.1 200 ", 0), 0u);
}

TEST(ServerLimits, AHeadThatTakesLongerThanItsDeadlineIsCutOff) {
    TempFolder folder;
    LoopbackServer s(folder / "b.sqlite", 4, 5, 300ms);
    // One header line every 50 ms: each byte arrives well within any read
    // timeout, but the head as a whole never ends.
    const int fd = Connect(s.port);
    std::string got;
    ASSERT_GT(::send(fd, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 0);
    for (int i = 0; i < 400 && got.empty(); ++i) {
        if (::send(fd, "X-Drip: 1\r\n", 11, MSG_NOSIGNAL) <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char chunk[512];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            got = n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : "(closed)";
        }
    }
    ::close(fd);
    EXPECT_EQ(got.rfind("HTTP/1.1 408 ", 0), 0u) << got;
}

TEST(ServerLimits, SlowClientsBeyondTheWorkersDoNotStarveTheOthers) {
    TempFolder folder;
    // 4 workers, 40 slow clients, and a deadline longer than the test.
    LoopbackServer s(folder / "b.sqlite", 4, 5, 60s);
    std::atomic<bool> done{false};
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(Connect(s.port));
        ASSERT_GT(::send(slow.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 0);
    }
    std::thread drip([&] {
        while (!done) {
            for (int fd : slow) ::send(fd, "X: 1\r\n", 6, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);
        }
    });
    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(kGuard);
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        auto res = client.Get("/lb/" + s.codes.writeCode + "/add/ann/" + std::to_string(i));
        if (!res) break;  // the others are stuck behind the slow ones
        answered += res->status == 200;
    }
    EXPECT_EQ(answered, 5);
    done = true;
    drip.join();
    for (int fd : slow) ::close(fd);
}

TEST(ServerLimits, PipelinedRequestsAreAnsweredEachInOrder) {
    TempFolder folder;
    LoopbackServer s(folder / "b.sqlite");
    std::string requests;
    for (int i = 0; i < 100; ++i) requests += Get("/lb/" + s.codes.writeCode + "/add/p" + std::to_string(i) + "/" + std::to_string(i));
    requests += Get("/lb/" + s.codes.readCode + "/pipe/", "Connection: close\r\n");
    const std::string replies = Exchange(s.port, requests);
    EXPECT_EQ(Count(replies, "HTTP/1.1 200 OK\r\n"), 101u);
    // The last reply is the list, and it holds all hundred adds.
    EXPECT_NE(replies.find("p99|99\n"), std::string::npos);
    EXPECT_NE(replies.find("p0|0\n"), std::string::npos);
}

TEST(ServerLimits, AConnectionTheServerWillNotKeepIsToldSo) {
    TempFolder folder;
    // keep-alive 0: the server closes after each reply, and must say so, or a
    // client sends its next request into a connection being closed, and loses it.
    LoopbackServer s(folder / "b.sqlite", 4, 0);
    const std::string reply = Exchange(s.port, Get("/lb/" + s.codes.readCode + "/pipe/"));
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << reply;
}

// CPU seconds a process has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST(ServerLimits, OutOfDescriptorsTheServerWaitsInsteadOfSpinning) {
    TempFolder folder;
    const auto db = folder / "b.sqlite";
    const BoardCodes codes = std::move(ScoreboardStore::Open(db).value())->CreateBoard().value();
    testing_support::ServerProcess server(db, 2, 5, [] {
        // Room for a few connections only, far fewer than the server would hold.
        const int lowest = ::dup(0);
        ::close(lowest);
        const rlimit limit{static_cast<rlim_t>(lowest + 8), static_cast<rlim_t>(lowest + 8)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(6);
    });
    const int port = server.port;
    ASSERT_NE(port, 0);
    const pid_t pid = server.pid();
    std::vector<int> idle;
    for (int i = 0; i < 30; ++i) idle.push_back(Connect(port));
    std::this_thread::sleep_for(200ms);  // the server takes what it can, then runs out
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(1s);
    const double used = CpuSeconds(pid) - before;
    for (int fd : idle) ::close(fd);
    // With descriptors free again, it serves.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(kGuard);
    auto res = client.Get("/lb/" + codes.readCode + "/pipe/");
    server.Kill();
    EXPECT_LT(used, 0.5) << "a full second of waiting took " << used << " s of CPU";
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(ServerLimits, ASecondServerOnAHeldPortIsRefused) {
    TempFolder folder;
    LoopbackServer first(folder / "a.sqlite");
    {
        auto store = std::move(ScoreboardStore::Open(folder / "b.sqlite").value());
        ScoreboardServer second(*store);
        const auto bound = second.Bind("127.0.0.1", first.port);
        ASSERT_FALSE(bound.ok());
        EXPECT_NE(bound.error().find("in use"), std::string::npos) << bound.error();
    }
    const auto run = testing_support::RunNotekart("scoreboard serve --db " + (folder / "b.sqlite").string() +
                                                  " --port " + std::to_string(first.port));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Count(run.output, "\n"), 1u) << run.output;
    EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::to_string(first.port)), std::string::npos) << run.output;
    // The first server still has its port to itself.
    httplib::Client client("127.0.0.1", first.port);
    auto res = client.Get("/lb/" + first.codes.readCode + "/pipe/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(ServerLimits, ADamagedDatabaseIs500AndLoggedNot404) {
    TempFolder folder;
    const auto db = folder / "b.sqlite";
    BoardCodes codes;
    {
        auto store = std::move(ScoreboardStore::Open(db).value());
        codes = store->CreateBoard().value();
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(store->Add(codes.writeCode, "p" + std::to_string(i), i).value());
    }
    // Every page after the first (the schema) overwritten: the tables and their indexes.
    {
        std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0, std::ios::end);
        const auto size = static_cast<std::size_t>(file.tellp());
        ASSERT_GT(size, 4096u * 3);
        file.seekp(4096);
        file << std::string(size - 4096, '\xA5');
    }
    auto store = ScoreboardStore::Open(db);
    ASSERT_TRUE(store.ok()) << store.error();
    engine::LogCapture log;
    const Reply read = Answer(**store, "/lb/" + codes.readCode + "/pipe/");
    const Reply add = Answer(**store, "/lb/" + codes.writeCode + "/add/ann/1");
    EXPECT_EQ(read.status, 500) << read.body;
    EXPECT_EQ(add.status, 500) << add.body;
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 2u);
}

}  // namespace
