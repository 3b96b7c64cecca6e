/*
 * Finds the installed HTTP client for a component and cuts a URL down to the part that may appear
 * in an error text.
 */
#include "engine/platform/HttpClient.h"

#include "engine/core/Engine.h"

namespace engine {

HttpClient* HttpOf(const Component& component) { return component.engine().FindSystem<HttpClient>(); }

std::string HostOf(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return "the server";
    const auto authorityStart = schemeEnd + 3;
    auto authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // A user name and password before the host are as secret as the path.
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return "the server";
    return url.substr(0, schemeEnd) + "://" + authority;
}

}  // namespace engine
