#pragma once
// The HTTP face of the boards, in the game's wire format:
//   GET /lb/<write code>/add/<name>/<score>  -> 200, the score is stored
//   GET /lb/<read code>/pipe/                -> 200, "name|score\n" lines, best first, at most 100
// and, for browsers, the pages of BoardPage.h ("/", "/board/<read code>").
// An unknown code or any other path is 404; a name that is empty, not UTF-8,
// longer than 64 bytes or holding "|" or a control character (a line feed
// would split its entry), or a score that is not a decimal integer in the
// 32-bit range, is 400. A refused request changes nothing. A store that
// cannot answer (a damaged file) is 500, and logged.
#include <chrono>
#include <string>

#include "app/scoreboard/BoardPage.h"
#include "app/scoreboard/HttpFront.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/core/Result.h"

namespace app::scoreboard {

inline constexpr std::size_t kMaxNameBytes = 64;

// The whole routing and checking of one request target ("/lb/...", raw, as
// it came on the request line), without the network: what the server answers.
// `boardRefresh`: how often an open board page rereads its list.
Reply Answer(ScoreboardStore& store, const std::string& target,
             std::chrono::milliseconds boardRefresh = kBoardRefresh);

class ScoreboardServer {
public:
    // `threads`: requests served at once. `keepAliveSeconds`: how long an idle
    // connection is kept for its next request (the game asks every 30 s, so
    // long waits only hold sockets); 0 closes each connection after its reply.
    // `headDeadline`: from a request's first byte to the end of its head.
    explicit ScoreboardServer(ScoreboardStore& store, int threads = 32, int keepAliveSeconds = 1,
                              std::chrono::milliseconds headDeadline = std::chrono::seconds(5),
                              std::chrono::milliseconds boardRefresh = kBoardRefresh);

    // Binds and listens; port 0 takes a free one. Returns the port. A port
    // another server listens on is refused, not shared.
    engine::Result<int> Bind(const std::string& host, int port) { return m_Front.Bind(host, port); }
    // Serves until Stop (from another thread).
    void Run() { m_Front.Run(); }
    // True once Run is accepting requests.
    bool IsRunning() const { return m_Front.IsRunning(); }
    void Stop() { m_Front.Stop(); }

private:
    HttpFront m_Front;
};

}  // namespace app::scoreboard
