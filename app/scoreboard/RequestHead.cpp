/*
 * Turns the bytes received so far into a parsed HTTP/1.x request head. ParseRequestHead cuts them
 * into lines up to the blank line that ends the head, then checks the request line, then reads the
 * headers that decide whether the connection may be kept. Nothing is remembered between calls, so
 * a caller with more bytes passes the whole head again from its start.
 */
#include "app/scoreboard/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace app::scoreboard {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "close, Upgrade" holds the token "close".
bool HasToken(std::string_view list, std::string_view token) {
    std::size_t start = 0;
    // The <= lets an empty last item be looked at. For "close, Upgrade" (14 characters) start goes
    // 0, 6, 15 and the loop ends. The token must be given in lower case, since only the list's
    // side is lowered.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (Lower(Trim(list.substr(start, comma - start))) == token) return true;
        start = comma + 1;
    }
    return false;
}

bool IsTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

RequestHead ParseRequestHead(std::string_view received) {
    RequestHead head;
    // Lines end in CRLF; a bare LF is taken as well, as most servers do.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t end = std::string_view::npos;
    while (start < received.size()) {
        const std::size_t lf = received.find('\n', start);
        if (lf == std::string_view::npos) break;
        std::string_view line = received.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = lf + 1;
        if (line.empty()) {
            // Blank lines before the request line are tolerated (a client's stray CRLF after a body).
            if (lines.empty()) continue;
            // Set only once a line is stored, so lines[0] exists below.
            end = start;
            break;
        }
        lines.push_back(line);
        // The extra one is the request line.
        if (lines.size() > kMaxHeaderLines + 1 || start > kMaxHeadBytes) {
            head.state = RequestHead::State::TooLarge;
            return head;
        }
    }
    if (end == std::string_view::npos) {
        // Still waiting for the blank line: the bytes so far must fit the cap already.
        if (received.size() >= kMaxHeadBytes) head.state = RequestHead::State::TooLarge;
        // Below the cap the state stays as constructed, and the caller can try again with more
        // bytes.
        return head;
    }
    // The check in the loop runs only for non-blank lines; the closing blank line can still pass
    // the cap.
    if (end > kMaxHeadBytes) {
        head.state = RequestHead::State::TooLarge;
        return head;
    }
    // Counts skipped blank lines and the closing one, so a pipelined request starts at this
    // offset.
    head.bytes = end;
    // Set ahead so that each early return below reports it; method and target may already be
    // filled by then.
    head.state = RequestHead::State::Malformed;

    // Request line: METHOD SP target SP HTTP/1.x
    const std::string_view requestLine = lines[0];
    const std::size_t sp1 = requestLine.find(' ');
    // In "GET / HTTP/1.1" the spaces are at 3 and 5; a third one is refused.
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) return head;
    const std::string_view method = requestLine.substr(0, sp1);
    const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar)) return head;
    if (target.empty() || std::any_of(target.begin(), target.end(),
                                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return head;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return head;
    head.method = method;
    head.target = target;
    bool close = false, askedKeepAlive = false, body = false;

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) return head;
        const std::string_view name = line.substr(0, colon);
        // A name with a space before the colon, or a folded line, is a known smuggling vector.
        if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return head;
        const std::string key = Lower(name);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (key == "connection") {
            // Repeated Connection lines add up, and close wins over keep-alive.
            close = close || HasToken(value, "close");
            askedKeepAlive = askedKeepAlive || HasToken(value, "keep-alive");
        } else if (key == "transfer-encoding" || (key == "content-length" && value != "0")) {
            // The body is not read here, so its bytes could be mistaken for the next request if
            // the connection were kept.
            body = true;
        }
    }
    // HTTP/1.0 is kept only when it asks.
    head.keepAlive = !close && !body && (version == "HTTP/1.1" || askedKeepAlive);
    head.state = RequestHead::State::Complete;
    return head;
}

}  // namespace app::scoreboard
