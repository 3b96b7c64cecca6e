#pragma once
// The head of one HTTP/1.x request (request line and header lines, up to the
// blank line), read from the bytes a connection has sent so far. The board
// server needs only the method, the target and whether the connection may
// carry another request; everything else in the head is skipped, but counted,
// so that no client can make the server hold more than the caps below.
#include <cstddef>
#include <string>
#include <string_view>

namespace app::scoreboard {

// A request of the game is one line of a few hundred bytes and a handful of
// headers; these leave room for any browser or proxy and bound what one
// connection can make the server keep.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
inline constexpr std::size_t kMaxHeaderLines = 100;

struct RequestHead {
    enum class State {
        Incomplete,  // no blank line yet, and within the caps
        Complete,
        TooLarge,    // over kMaxHeadBytes or kMaxHeaderLines: 431
        Malformed,   // 400
    };
    State state = State::Incomplete;
    std::size_t bytes = 0;  // the head's length with its blank line, when Complete
    std::string method;
    std::string target;
    // False for HTTP/1.0 without "keep-alive", "Connection: close", or a body
    // (the server reads none, so what follows it is not the next request).
    bool keepAlive = true;
};

RequestHead ParseRequestHead(std::string_view received);

}  // namespace app::scoreboard
