#include "app/scoreboard/ScoreboardServer.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UrlEncoding.h"

namespace app::scoreboard {
namespace {

bool ValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// C1 controls (U+0085 is a line break to some readers, U+009B a terminal's
// CSI), the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates, which make a name show as another one and reorder
// the text printed after it. The name is valid UTF-8 here.
bool HoldsInvisibleControl(const std::string& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const auto a = static_cast<unsigned char>(name[i]);
        const auto b = static_cast<unsigned char>(name[i + 1]);
        if (a == 0xC2 && b >= 0x80 && b <= 0x9F) return true;  // U+0080..U+009F
        if (a == 0xE2 && i + 2 < name.size()) {
            const auto c = static_cast<unsigned char>(name[i + 2]);
            if (b == 0x80 && c >= 0xA8 && c <= 0xAE) return true;  // U+2028..U+202E
            if (b == 0x81 && c >= 0xA6 && c <= 0xA9) return true;  // U+2066..U+2069
        }
    }
    return false;
}

std::string NameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxNameBytes) return "the name is longer than 64 bytes";
    if (!ValidUtf8(name)) return "the name is not UTF-8";
    for (char c : name) {
        if (c == '|') return "the name holds \"|\", which the list format cannot carry";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "the name holds a control character";
    }
    if (HoldsInvisibleControl(name)) return "the name holds a control character";
    return {};
}

bool ParseScore(const std::string& text, std::int32_t& out) {
    if (text.empty() || text.size() > 11) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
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

Reply Answer(ScoreboardStore& store, const std::string& target) {
    // Segments are split before they are decoded, so "%2F" in a name stays part of the name.
    const std::string path = target.substr(0, target.find('?'));
    const std::vector<std::string> parts = Split(path);  // "", "lb", code, verb, ...
    if (parts.size() < 4 || !parts[0].empty() || parts[1] != "lb") return kNotFound;
    const std::string& code = parts[2];
    if (parts[3] == "pipe" && (parts.size() == 4 || (parts.size() == 5 && parts[4].empty()))) {
        if (!IsReadCodeForm(code)) return kNotFound;
        auto list = store.List(code);
        if (!list) return Failed("the board cannot be read", list.error());
        if (!*list) return kNotFound;
        Reply reply;
        for (const ScoreEntry& e : **list) reply.body += e.name + "|" + std::to_string(e.score) + "\n";
        return reply;
    }
    if (parts[3] == "add" && parts.size() == 6) {
        auto name = engine::PercentDecode(parts[4]);
        auto scoreText = engine::PercentDecode(parts[5]);
        if (!name || !scoreText) return Bad("a \"%\" is not followed by two hexadecimal digits");
        if (const std::string problem = NameProblem(*name); !problem.empty()) return Bad(problem);
        std::int32_t score = 0;
        if (!ParseScore(*scoreText, score)) return Bad("the score is not a whole number from -2147483648 to 2147483647");
        if (!IsWriteCodeForm(code)) return kNotFound;
        auto added = store.Add(code, *name, score);
        if (!added) return Failed("the score cannot be stored", added.error());
        if (!*added) return kNotFound;
        return {200, "OK\n"};
    }
    return kNotFound;
}

struct ScoreboardServer::Impl {
    explicit Impl(HttpFront::Handler handler, HttpFrontOptions options) : front(std::move(handler), options) {}
    HttpFront front;
};

ScoreboardServer::ScoreboardServer(ScoreboardStore& store, int threads, int keepAliveSeconds,
                                   std::chrono::milliseconds headDeadline) {
    HttpFrontOptions options;
    options.workers = threads;
    options.keepAlive = std::chrono::seconds(keepAliveSeconds);
    options.headDeadline = headDeadline;
    auto handle = [&store](const std::string& method, const std::string& target) {
        return method == "GET" ? Answer(store, target) : Reply{405, "only GET\n"};
    };
    m_Impl = std::make_unique<Impl>(handle, options);
}

ScoreboardServer::~ScoreboardServer() = default;

engine::Result<int> ScoreboardServer::Bind(const std::string& host, int port) { return m_Impl->front.Bind(host, port); }
void ScoreboardServer::Run() { m_Impl->front.Run(); }
bool ScoreboardServer::IsRunning() const { return m_Impl->front.IsRunning(); }
void ScoreboardServer::Stop() { m_Impl->front.Stop(); }

}  // namespace app::scoreboard
