/*
 * Turns the services file into settings that components can read. Loading checks that the file
 * exists and is small enough, reads it whole and hands the text to the parser, which starts from
 * the defaults, overwrites the keys that are present and then checks the fields. Any failure drops
 * the entire file for the defaults and logs why, so a caller gets usable settings without handling
 * errors. Components reach the installed copy through their engine.
 */
#include "engine/platform/ServicesSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Bigger than any settings file a person writes; a larger one is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// An empty string passes, which is how a code left out of the file gets through the parser's
// checks and merely leaves the board off.
bool AllOf(const std::string& s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool CodeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool HexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool UrlChar(char c) { return c > ' ' && c < 127; }

bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

Result<ServicesSettings> ParseServicesSettings(const std::string& jsonText) {
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return Error{"services.json is not JSON"};
    if (!j.is_object()) return Error{"services.json must hold one JSON object"};
    ServicesSettings s;
    auto text = [&](const char* key, std::string& out) -> Status {
        // Looks before indexing, because operator[] on a non-const object would insert a null for
        // a missing key. An absent key leaves the default in `out`; a key set to null is an error,
        // since null is not a string.
        if (!j.contains(key)) return Ok{};
        if (!j[key].is_string()) return Error{std::string("\"") + key + "\" must be a string"};
        out = j[key].get<std::string>();
        return Ok{};
    };
    for (auto [key, field] : {std::pair{"webURL", &s.webBoard.webURL}, {"privateCode", &s.webBoard.privateCode},
                              {"publicCode", &s.webBoard.publicCode}, {"leaderboard", &s.leaderboard},
                              {"storeURL", &s.storeURL}, {"pushAppId", &s.pushAppId}})
        if (auto got = text(key, *field); !got) return Error{got.error()};
    if (j.contains("grantNotifications")) {
        if (!j["grantNotifications"].is_boolean()) return Error{"\"grantNotifications\" must be true or false"};
        s.grantNotifications = j["grantNotifications"].get<bool>();
    }
    const WebBoardSettings& w = s.webBoard;
    // The codes become path segments of every request: a character that could
    // leave its segment ("/", "?", "%") would send the write code elsewhere.
    if (!w.webURL.empty() && (!IsHttpUrl(w.webURL) || !AllOf(w.webURL, UrlChar) || w.webURL.back() != '/'))
        return Error{"\"webURL\" must be an http or https address ending in \"/\", such as http://127.0.0.1:8787/lb/"};
    if (!AllOf(w.privateCode, CodeChar)) return Error{"\"privateCode\" may hold only letters, digits, \"_\" and \"-\""};
    if (!AllOf(w.publicCode, HexChar)) return Error{"\"publicCode\" may hold only hexadecimal digits"};
    if (!s.storeURL.empty() && !IsHttpUrl(s.storeURL)) return Error{"\"storeURL\" must be an http or https address"};
    return s;
}

ServicesSettings LoadServicesSettings(const std::filesystem::path& configFolder) {
    const auto file = configFolder / ServicesSettings::kFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Log::Info("web high-score board off: no " + file.string());
        return {};
    }
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    // When file_size fails it sets ec and returns the largest uintmax_t, which also exceeds the
    // limit; hence the message mentions the size only when ec is clear. A file of exactly 65536
    // bytes is accepted.
    if (ec || !in || size > kMaxFileBytes) {
        Log::Warning("web high-score board off: cannot read " + file.string() +
                     (size > kMaxFileBytes && !ec ? " (larger than 64 KiB)" : ""));
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseServicesSettings(text.str());
    if (!parsed) {
        Log::Warning("web high-score board off: " + file.string() + ": " + parsed.error());
        return {};
    }
    // Not an error: the other settings in the file still apply, and only the board stays off.
    if (!parsed->webBoard.configured())
        Log::Info("web high-score board off: " + file.string() + " lacks webURL, privateCode or publicCode");
    return std::move(parsed).value();
}

const ServicesSettings& ServicesOf(const Component& component) {
    // Static, so that the reference returned stays valid after the call.
    static const ServicesSettings kDefaults;
    if (auto* config = component.engine().FindSystem<ServicesConfig>()) return config->settings();
    return kDefaults;
}

}  // namespace engine
