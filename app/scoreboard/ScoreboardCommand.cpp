#include "app/scoreboard/ScoreboardCommand.h"

#include <csignal>
#include <charconv>
#include <optional>
#include <pthread.h>
#include <thread>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/platform/Folders.h"

namespace app::scoreboard {
namespace {

constexpr const char* kUsage =
    "usage: notekart scoreboard new [--db FILE]\n"
    "       notekart scoreboard serve [--db FILE] [--bind ADDRESS] [--port N]\n";

struct Args {
    std::string verb;
    std::optional<std::string> db;
    std::string bind = "127.0.0.1";
    int port = 8787;
};

std::optional<Args> Parse(const std::vector<std::string>& args, std::FILE* err) {
    Args a;
    if (args.empty() || (args[0] != "new" && args[0] != "serve")) {
        std::fputs(kUsage, err);
        return std::nullopt;
    }
    a.verb = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& o = args[i];
        const bool hasValue = i + 1 < args.size();
        if (o == "--db" && hasValue && !args[i + 1].empty()) {
            a.db = args[++i];
        } else if (o == "--bind" && hasValue && a.verb == "serve" && !args[i + 1].empty()) {
            a.bind = args[++i];
        } else if (o == "--port" && hasValue && a.verb == "serve") {
            const std::string& v = args[++i];
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), a.port);
            if (ec != std::errc() || end != v.data() + v.size() || a.port < 0 || a.port > 65535) {
                std::fprintf(err, "notekart scoreboard: --port needs a port from 1 to 65535 (0: any free one), not \"%s\"\n", v.c_str());
                return std::nullopt;
            }
        } else {
            std::fprintf(err, "notekart scoreboard: unknown or incomplete option \"%s\"\n%s", o.c_str(), kUsage);
            return std::nullopt;
        }
    }
    return a;
}

std::optional<std::filesystem::path> DatabaseFile(const Args& a, std::FILE* err) {
    if (a.db) return std::filesystem::absolute(*a.db);
    auto folders = engine::ResolveAppFolders(std::nullopt);
    if (!folders) {
        std::fprintf(err, "notekart scoreboard: %s (name a file with --db)\n", folders.error().c_str());
        return std::nullopt;
    }
    return folders->data / "scoreboard.sqlite";
}

int Serve(ScoreboardStore& store, const Args& a, const std::filesystem::path& db, std::FILE* out, std::FILE* err) {
    // Ctrl-C and SIGTERM end the server cleanly: they are taken by a waiting
    // thread (blocked here, before the server's threads exist and inherit the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ScoreboardServer server(store);
    auto port = server.Bind(a.bind, a.port);
    if (!port) {
        std::fprintf(err, "notekart scoreboard: %s\n", port.error().c_str());
        return 1;
    }
    const std::string host = a.bind.find(':') != std::string::npos ? "[" + a.bind + "]" : a.bind;
    std::fprintf(out, "notekart scoreboard: listening on http://%s:%d/lb/ (webURL), database %s\n", host.c_str(), *port,
                 db.c_str());
    const bool loopback = a.bind == "localhost" || a.bind == "::1" || a.bind.rfind("127.", 0) == 0;
    if (!loopback)
        std::fprintf(err,
                     "notekart scoreboard: warning: other machines reach this over plain HTTP, where write codes "
                     "travel unencrypted; put an HTTPS proxy in front for anything beyond a home network\n");
    std::fflush(out);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    server.Run();
    // Run also returns when the server fails; wake the waiting thread either way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(out, "notekart scoreboard: stopped\n");
    return 0;
}

}  // namespace

int RunScoreboardCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    auto a = Parse(args, err);
    if (!a) return 2;
    auto db = DatabaseFile(*a, err);
    if (!db) return 1;
    auto store = ScoreboardStore::Open(*db);
    if (!store) {
        std::fprintf(err, "notekart scoreboard: %s\n", store.error().c_str());
        return 1;
    }
    if (a->verb == "new") {
        auto codes = (*store)->CreateBoard();
        if (!codes) {
            std::fprintf(err, "notekart scoreboard: %s\n", codes.error().c_str());
            return 1;
        }
        std::fprintf(out,
                     "new board in %s\n"
                     "write code (secret; privateCode): %s\n"
                     "read code (publicCode):           %s\n",
                     db->c_str(), codes->writeCode.c_str(), codes->readCode.c_str());
        return 0;
    }
    return Serve(**store, *a, *db, out, err);
}

}  // namespace app::scoreboard
