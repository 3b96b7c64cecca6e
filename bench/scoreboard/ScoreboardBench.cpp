// The board server under load on 127.0.0.1: adds and reads per second with
// 1, 8 and 32 clients at once (each its own keep-alive connection), and the
// 99th percentile of one request's latency, for each store: an SQLite file,
// and a PostgreSQL server of its own on this machine (started here, in a
// temp folder, with its default fsync and synchronous commits). Every add
// is synced to the disk before its answer, so adds measure the disk as much
// as the server. And the
// memory four clients at once can make the server take with floods of header
// lines (the peak resident size over the run, in this process).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "tests/app/scoreboard/TempPostgres.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace app::scoreboard;

enum class Kind { Sqlite, Postgres };

// One server and board per store for the whole program, with a full list to read.
struct Board {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("notekart_bench_scoreboard_" + std::to_string(::getpid()));
    std::unique_ptr<testing_support::TempPostgres> postgres;
    std::unique_ptr<ScoreboardStore> store;
    BoardCodes codes;
    std::unique_ptr<ScoreboardServer> server;
    std::thread thread;
    int port = 0;

    explicit Board(Kind kind) {
        std::string db;
        if (kind == Kind::Sqlite) {
            std::filesystem::create_directories(folder);
            db = (folder / "bench.sqlite").string();
        } else {
            postgres = std::make_unique<testing_support::TempPostgres>(true);
            if (!postgres->problem().empty()) {
                std::fprintf(stderr, "no PostgreSQL: %s\n", postgres->problem().c_str());
                std::exit(1);
            }
            db = postgres->NewDatabase();
        }
        store = std::move(ScoreboardStore::OpenNamed(db, 32).value());
        codes = store->CreateBoard().value();
        for (int i = 0; i < kListLimit; ++i) (void)store->Add(codes.writeCode, "player " + std::to_string(i), i * 7);
        server = std::make_unique<ScoreboardServer>(*store, 32);
        port = server->Bind("127.0.0.1", 0).value();
        thread = std::thread([this] { server->Run(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Board() {
        server->Stop();
        thread.join();
        server.reset();
        store.reset();
        postgres.reset();
        std::filesystem::remove_all(folder);
    }
};

Board& TheBoard(Kind kind = Kind::Sqlite) {
    static Board sqlite(Kind::Sqlite);
    if (kind == Kind::Sqlite) return sqlite;
    static Board postgres(Kind::Postgres);
    return postgres;
}

// `clients` threads share `requests` requests; returns every latency in microseconds.
std::vector<double> Load(Kind kind, int clients, int requests, bool add) {
    Board& board = TheBoard(kind);
    std::vector<double> latencies;
    std::mutex mutex;
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", board.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            std::vector<double> mine;
            for (int i = next++; i < requests; i = next++) {
                const std::string path = add ? "/lb/" + board.codes.writeCode + "/add/c" + std::to_string(c) + "%20n" +
                                                   std::to_string(i % 50) + "/" + std::to_string(i)
                                             : "/lb/" + board.codes.readCode + "/pipe/";
                const auto start = Clock::now();
                auto res = client.Get(path);
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                if (!res || res->status != 200) ++failed;
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    if (failed) std::fprintf(stderr, "%d requests failed\n", failed.load());
    return latencies;
}

void Run(benchmark::State& state, Kind kind, bool add) {
    const int clients = static_cast<int>(state.range(0));
    const int requests = add ? 400 : 4000;
    std::vector<double> all;
    for (auto _ : state) {
        auto latencies = Load(kind, clients, requests, add);
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    std::sort(all.begin(), all.end());
    state.SetItemsProcessed(static_cast<std::int64_t>(all.size()));
    state.counters["p50_ms"] = all[all.size() / 2] / 1000;
    state.counters["p99_ms"] = all[std::min(all.size() - 1, all.size() * 99 / 100)] / 1000;
}

void BM_Add(benchmark::State& state, Kind kind) { Run(state, kind, true); }
void BM_Read(benchmark::State& state, Kind kind) { Run(state, kind, false); }

// Peak resident size in MB since the last reset.
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One client: a request line, then `bytes` of header lines, as fast as the server takes them.
void Flood(int port, std::size_t bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string chunk;
        while (chunk.size() < (1u << 20)) chunk += "X-Flood: " + std::string(100, 'f') + "\r\n";
        const std::string start = "GET /lb/0123456789abcdef01234567/pipe/ HTTP/1.1\r\n";
        bool open = ::send(fd, start.data(), start.size(), MSG_NOSIGNAL) > 0;
        for (std::size_t sent = 0; open && sent < bytes; sent += chunk.size())
            open = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(chunk.size());
        char reply[256];
        if (open) open = ::send(fd, "\r\n", 2, MSG_NOSIGNAL) == 2;
        while (::recv(fd, reply, sizeof reply, 0) > 0) {
        }
    }
    ::close(fd);
}

void BM_HeaderFlood(benchmark::State& state) {
    Board& board = TheBoard();
    const double before = PeakRssMb();
    ResetPeakRss();
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c) clients.emplace_back([&] { Flood(board.port, std::size_t{300} << 20); });
        for (auto& t : clients) t.join();
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_peak_mb"] = PeakRssMb();
}

// Side by side: each load on SQLite, then on PostgreSQL.
BENCHMARK_CAPTURE(BM_Add, sqlite, Kind::Sqlite)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Add, postgres, Kind::Postgres)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Read, sqlite, Kind::Sqlite)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Read, postgres, Kind::Postgres)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Four clients, each with 300 MB of header lines.
BENCHMARK(BM_HeaderFlood)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
