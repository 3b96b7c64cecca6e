#pragma once
// Settings of the outside services, read from <config>/services.json:
//
//   {
//     "webURL": "http://127.0.0.1:8787/lb/",
//     "privateCode": "<the board's write code>",
//     "publicCode": "<the board's read code>",
//     "leaderboard": "CgkInotekartEAIQAQ",
//     "storeURL": "https://play.google.com/store/apps/details?id=org.notekart",
//     "pushAppId": "8d3f6c2a-1b4e-4f7a-9c5d-2e6b7a8f9c01",
//     "grantNotifications": false
//   }
//
// Every key is optional. The web high-score board is on only when webURL,
// privateCode and publicCode are all present and well formed. The write code
// is a secret: no log line or error text of this module contains it.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/core/System.h"

namespace engine {

struct WebBoardSettings {
    // Scheme and host, then the board's path, ending in "/": "http://host:8787/lb/".
    std::string webURL;
    // Write code (letters, digits, "_" and "-"); secret.
    std::string privateCode;
    // Read code (hexadecimal digits).
    std::string publicCode;

    bool configured() const { return !webURL.empty() && !privateCode.empty() && !publicCode.empty(); }
};

struct ServicesSettings {
    static constexpr const char* kFileName = "services.json";

    WebBoardSettings webBoard;  // not configured: the web board is off
    // The games service's leaderboard for the finished-race count (18 characters it issues).
    std::string leaderboard = "CgkInotekartEAIQAQ";
    // Opened by the store button; only http and https addresses are opened.
    std::string storeURL = "https://play.google.com/store/apps/details?id=org.notekart";
    // The push service's application identifier (UUID form).
    std::string pushAppId = "8d3f6c2a-1b4e-4f7a-9c5d-2e6b7a8f9c01";
    // The desktop push stand-in's answer to the permission prompt.
    bool grantNotifications = false;
};

// Parses the file's text. An error names the key at fault, never its value.
Result<ServicesSettings> ParseServicesSettings(const std::string& jsonText);

// Reads <configFolder>/services.json. A missing file gives the defaults with
// the board off and one informational line saying so; a bad file gives the
// defaults with the board off and a warning saying why.
ServicesSettings LoadServicesSettings(const std::filesystem::path& configFolder);

// The settings as an engine system, so that components can find them.
class ServicesConfig : public EngineSystem {
public:
    explicit ServicesConfig(ServicesSettings settings) : m_Settings(std::move(settings)) {}
    const ServicesSettings& settings() const { return m_Settings; }

private:
    ServicesSettings m_Settings;
};

// The installed settings, or the defaults (board off) when none are installed.
const ServicesSettings& ServicesOf(const Component& component);

}  // namespace engine
