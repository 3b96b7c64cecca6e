/*
 * Runs the words after `notekart scoreboard` as one of two verbs: make a board, or serve the
 * boards over HTTP until a stop signal. The words become an Args through the verb's option table,
 * Args gives the database's name, the name opens a store, and the store either creates a board or
 * is handed to the server. The usage and help texts are built from the same tables, so they list
 * the flags that are parsed. A command line, database or port that is refused ends the run with a
 * message on err and a nonzero exit code.
 */
#include "app/scoreboard/ScoreboardCommand.h"

#include <csignal>
#include <optional>
#include <pthread.h>
#include <thread>

#include "app/scoreboard/DatabaseAddress.h"
#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/core/ParseNumber.h"
#include "engine/platform/Folders.h"

namespace app::scoreboard {
namespace {

// Requests served at once, and so the most database connections one server holds.
constexpr int kServerThreads = 32;

// Both verbs' tables take their --db row from here, so `new` and `serve` accept the same names and
// a board made by one can be found by the other.
Option<Args> DatabaseOption() {
    return Takes<Args>("--db", "FILE", "the boards' database: an SQLite file (default: scoreboard.sqlite in the\n"
                       "data folder) or a PostgreSQL server, postgresql://USER@HOST/DATABASE",
                       "a file name or a postgresql:// address", "boards.sqlite",
                       [](const std::string& v, Args& a) {
                           // KindOf gives no value for an address it does not know, so such a name
                           // is refused while parsing, before anything is opened.
                           if (v.empty() || !KindOf(v)) return false;
                           a.db = v;
                           return true;
                       });
}

OptionTable<Args> MakeServeTable() {
    return {
        DatabaseOption(),
        Name<Args>("--bind", "ADDRESS", "listen on ADDRESS (default 127.0.0.1)", "an address",
                   [](const std::string& v, Args& a) { a.bind = v; }),
        Takes<Args>("--port", "N", "listen on port N (default 8787; 0: any free one)",
                    "a port from 1 to 65535 (0: any free one)", "8788",
                    [](const std::string& v, Args& a) {
                        // The range starts at 0 because 0 asks for any free port. A value out of
                        // range leaves a.port as it was, and the false returned refuses it.
                        const std::optional<int> port = engine::ParseInRange(v, 0, 65535);
                        if (port) a.port = *port;
                        return port.has_value();
                    }),
        Takes<Args>("--board-refresh", "S", "board pages in browsers reread the board every S seconds (default 10)",
                    "a whole number of seconds from 1 to 3600", "30",
                    [](const std::string& v, Args& a) {
                        // Unlike the port, 0 is refused here, so the refresh period handed to the
                        // board pages is at least one second.
                        const std::optional<int> seconds = engine::ParseInRange(v, 1, 3600);
                        if (seconds) a.boardRefreshSeconds = *seconds;
                        return seconds.has_value();
                    }),
    };
}

// " [--db FILE] ...": what a verb takes, for its usage line.
std::string Synopsis(const OptionTable<Args>& table) {
    // For the table of `new`, whose one row is --db, this gives " [--db FILE]"; the leading space
    // lets it follow the verb directly.
    std::string out;
    for (const Option<Args>& row : table) out += " [" + row.flag + " " + row.value + "]";
    return out;
}

std::string Usage() {
    return "usage: notekart scoreboard new" + Synopsis(NewOptions()) + "\n" +
           "       notekart scoreboard serve" + Synopsis(ServeOptions()) + "\n";
}

std::optional<Args> Parse(const std::vector<std::string>& args, std::FILE* err) {
    Args a;
    // The verb must come first: "--db x new" gets the usage text, not a search for the verb
    // further on.
    if (args.empty() || (args[0] != "new" && args[0] != "serve")) {
        std::fputs(Usage().c_str(), err);
        return std::nullopt;
    }
    a.verb = args[0];
    const OptionTable<Args>& table = a.verb == "serve" ? ServeOptions() : NewOptions();
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The result has three cases: empty when the word is no option of this verb, an error when
        // a known option has a bad value, and otherwise success with `a` filled in. "--port" after
        // `new` is the first case, since only the table of `serve` has it.
        auto parsed = ParseOption(table, args, i, a);
        if (!parsed) {
            std::fprintf(err, "notekart scoreboard: unknown option \"%s\" for %s\n%s", args[i].c_str(), a.verb.c_str(),
                         Usage().c_str());
            return std::nullopt;
        }
        if (!*parsed) {
            std::fprintf(err, "notekart scoreboard: %s\n", parsed->error().c_str());
            return std::nullopt;
        }
    }
    return a;
}

// The file's absolute name, or the database server's address.
std::optional<std::string> Database(const Args& a, std::FILE* err) {
    // A relative file name is made absolute, so the messages name the file in full; a server
    // address must pass through unchanged, as it is no path.
    if (a.db) return KindOf(*a.db) == DatabaseKind::SqliteFile ? std::filesystem::absolute(*a.db).string() : *a.db;
    // The data folder is looked up only without --db, so a system where it cannot be resolved can
    // still run with a named database.
    auto folders = engine::ResolveAppFolders(std::nullopt);
    if (!folders) {
        std::fprintf(err, "notekart scoreboard: %s (name a file with --db)\n", folders.error().c_str());
        return std::nullopt;
    }
    return (folders->data / "scoreboard.sqlite").string();
}

int Serve(ScoreboardStore& store, const Args& a, const std::string& db, std::FILE* out, std::FILE* err) {
    // Ctrl-C and SIGTERM end the server cleanly: they are taken by a waiting
    // thread (blocked here, before the server's threads exist and inherit the mask).
    sigset_t stopSignals;
    // sigwait needs its signals blocked in every thread of the process; in one that left SIGTERM
    // unblocked, the default action would end the program at once.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ScoreboardServer server(store, kServerThreads, 1, std::chrono::seconds(5), std::chrono::seconds(a.boardRefreshSeconds));
    // Binding comes before the stopper thread is started, so the early return below leaves no
    // thread behind that would have to be joined.
    auto port = server.Bind(a.bind, a.port);
    if (!port) {
        std::fprintf(err, "notekart scoreboard: %s\n", port.error().c_str());
        return 1;
    }
    // An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" is
    // printed as "[::1]:8787".
    const std::string host = a.bind.find(':') != std::string::npos ? "[" + a.bind + "]" : a.bind;
    std::fprintf(out,
                 "notekart scoreboard: listening on http://%s:%d/lb/ (webURL), database %s; "
                 "a board's page: http://%s:%d/board/READ_CODE\n",
                 host.c_str(), *port, WithoutPassword(db).c_str(), host.c_str(), *port);
    const bool loopback = a.bind == "localhost" || a.bind == "::1" || a.bind.rfind("127.", 0) == 0;
    if (!loopback)
        std::fprintf(err,
                     "notekart scoreboard: warning: other machines reach this over plain HTTP, where write codes "
                     "travel unencrypted; put an HTTPS proxy in front for anything beyond a home network\n");
    // Run blocks from here on; without the flush, a reader of a pipe or log file might not see the
    // address while the server is up.
    std::fflush(out);
    // The thread uses stopSignals and server by reference, which holds because it is joined before
    // this function returns.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    server.Run();
    // Run also returns when the server fails; wake the waiting thread either way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The join has to follow the signal: a stopper still in sigwait would otherwise never end, and
    // once joined its handle could no longer be signalled.
    stopper.join();
    std::fprintf(out, "notekart scoreboard: stopped\n");
    return 0;
}

}  // namespace

const OptionTable<Args>& NewOptions() {
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const OptionTable<Args> table = {DatabaseOption()};
    return table;
}

const OptionTable<Args>& ServeOptions() {
    static const OptionTable<Args> table = MakeServeTable();
    return table;
}

std::string UsageLines() {
    // Only the rows of `serve` get lines of their own. That covers `new` as well, as long as its
    // options are also in the table of `serve`.
    return HelpLine("  scoreboard new" + Synopsis(NewOptions()), "create a high-score board, print its codes") +
           HelpLine("  scoreboard serve" + Synopsis(ServeOptions()), "serve the boards") + HelpLines(ServeOptions(), 4);
}

// Returns 2 for a command line that cannot be parsed and 1 when the database, the new board or the
// port fails.
int RunScoreboardCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    auto a = Parse(args, err);
    if (!a) return 2;
    auto db = Database(*a, err);
    if (!db) return 1;
    auto store = ScoreboardStore::OpenNamed(*db, kServerThreads);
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
        // This is the one chance to note the write code: the store keeps only its hash and cannot
        // print it again.
        std::fprintf(out,
                     "new board in %s\n"
                     "write code (secret; privateCode): %s\n"
                     "read code (publicCode):           %s\n",
                     WithoutPassword(*db).c_str(), codes->writeCode.c_str(), codes->readCode.c_str());
        return 0;
    }
    // The store is owned here and outlives the call, as the server inside keeps a reference to it.
    return Serve(**store, *a, *db, out, err);
}

}  // namespace app::scoreboard
