/*
 * Turns the target of a GET request into a reply. The target loses its query, is split at slashes
 * and matched against the known paths; a read then goes to the store's List and a submitted score
 * to its Add, after the name and score have been decoded and checked. Routing keeps no state of
 * its own between requests: the store is what they share, and the HTTP front calls into it through
 * the handler given in the constructor.
 */
#include "app/scoreboard/ScoreboardServer.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/platform/UrlEncoding.h"

namespace app::scoreboard {
namespace {

// Returns the first problem found, or an empty text for a good name. The UTF-8 check must stay
// ahead of the loop, which decodes at each position and trusts the length it gets to reach the
// next character.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    // Bytes are counted, not characters: 64 bytes hold 64 ASCII letters but only 32 letters of two
    // bytes each.
    if (name.size() > kMaxNameBytes) return "the name is longer than 64 bytes";
    if (!engine::IsWellFormedUtf8(name)) return "the name is not UTF-8";
    if (name.find('|') != std::string::npos) return "the name holds \"|\", which the list format cannot carry";
    for (std::size_t i = 0; i < name.size();) {
        const engine::CodePoint cp = engine::DecodeUtf8At(name, i);
        if (engine::IsControlCharacter(cp.value)) return "the name holds a control character";
        i += cp.length;
    }
    return {};
}

bool ParseScore(const std::string& text, std::int32_t& out) {
    // The longest value in range, "-2147483648", has 11 characters.
    if (text.empty() || text.size() > 11) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: from_chars reports "2147483648" as out of range through ec, but reads
    // "12x" as 12 and only the end pointer shows the rest. `out` may have been written even when
    // this returns false.
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // Empty parts are kept, so "/lb/abc/pipe/" gives "", "lb", "abc", "pipe" and "". Answer
        // relies on this to check the leading slash and to allow a trailing one.
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

const Reply kNotFound{404, "not found\n"};

// The client learns only that the server failed; the log says why.
Reply Failed(const char* what, const std::string& why) {
    engine::Log::Error(std::string("notekart scoreboard: ") + what + ": " + why);
    return {500, std::string(what) + "\n"};
}

Reply Bad(const std::string& why) { return {400, "bad request: " + why + "\n"}; }

}  // namespace

Reply Answer(ScoreboardStore& store, const std::string& target, std::chrono::milliseconds boardRefresh) {
    // Segments are split before they are decoded, so "%2F" in a name stays part of the name.
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/") return HomePage();
    if (path == "/board.js") return BoardScript();
    if (path == "/board.css") return BoardStyle();
    const std::vector<std::string> parts = Split(path);  // "", "lb", code, verb, ...
    // Matches "/board/CODE" and "/board/CODE/"; the size test comes first so that no part is read
    // that is not there.
    if (parts.size() >= 3 && parts.size() <= 4 && parts[0].empty() && parts[1] == "board" &&
        (parts.size() == 3 || parts[3].empty())) {
        // A text that cannot be a read code gets the same 404 as an unknown code, without a query
        // to the database.
        if (!IsReadCodeForm(parts[2])) return kNotFound;
        auto list = store.List(parts[2]);
        if (!list) return Failed("the board cannot be read", list.error());
        if (!*list) return kNotFound;
        return BoardPage(parts[2], **list, boardRefresh);
    }
    if (parts.size() < 4 || !parts[0].empty() || parts[1] != "lb") return kNotFound;
    const std::string& code = parts[2];
    if (parts[3] == "pipe" && (parts.size() == 4 || (parts.size() == 5 && parts[4].empty()))) {
        if (!IsReadCodeForm(code)) return kNotFound;
        auto list = store.List(code);
        if (!list) return Failed("the board cannot be read", list.error());
        if (!*list) return kNotFound;
        Reply reply;
        // The store's order is kept, one line such as "ann|1200" per entry. A board without scores
        // gives an empty body, not a 404.
        for (const ScoreEntry& e : **list) reply.body += e.name + "|" + std::to_string(e.score) + "\n";
        return reply;
    }
    // A score arrives as "/lb/CODE/add/ann/1200", which is six parts; a trailing slash would make
    // seven and end in the 404 below.
    if (parts[3] == "add" && parts.size() == 6) {
        auto name = engine::PercentDecode(parts[4]);
        auto scoreText = engine::PercentDecode(parts[5]);
        if (!name || !scoreText) return Bad("a \"%\" is not followed by two hexadecimal digits");
        // The check runs on the decoded name, so a "|" sent as "%7C" is caught too.
        if (const std::string problem = NameProblem(*name); !problem.empty()) return Bad(problem);
        std::int32_t score = 0;
        if (!ParseScore(*scoreText, score)) return Bad("the score is not a whole number from -2147483648 to 2147483647");
        // The name and score are judged before the code, so a bad name is a 400 even under an
        // unknown code.
        if (!IsWriteCodeForm(code)) return kNotFound;
        auto added = store.Add(code, *name, score);
        if (!added) return Failed("the score cannot be stored", added.error());
        if (!*added) return kNotFound;
        // The reply is also OK when the board already holds a better score and keeps it.
        return {200, "OK\n"};
    }
    return kNotFound;
}

namespace {

HttpFrontOptions FrontOptions(int threads, int keepAliveSeconds, std::chrono::milliseconds headDeadline) {
    HttpFrontOptions options;
    options.workers = threads;
    options.keepAlive = std::chrono::seconds(keepAliveSeconds);
    options.headDeadline = headDeadline;
    return options;
}

}  // namespace

ScoreboardServer::ScoreboardServer(ScoreboardStore& store, int threads, int keepAliveSeconds,
                                   std::chrono::milliseconds headDeadline, std::chrono::milliseconds boardRefresh)
    : m_Front(
          [&store, boardRefresh](const std::string& method, const std::string& target) {
              // The method is tested before the target is looked at, so a POST to an add path
              // stores nothing. The handler holds the store by reference, so the store must
              // outlive the server.
              return method == "GET" ? Answer(store, target, boardRefresh) : Reply{405, "only GET\n"};
          },
          FrontOptions(threads, keepAliveSeconds, headDeadline)) {}

}  // namespace app::scoreboard
