/*
 * Passes the button's address to the platform's opener, using the configured storeURL when url is
 * empty. A missing opener or a failed open ends in a logged warning.
 */
#include "game/ui/urlbutton.h"

#include "engine/core/Log.h"
#include "engine/platform/ServicesSettings.h"
#include "engine/platform/UrlOpener.h"

void urlbutton::OpenURL() {
    engine::UrlOpener* opener = engine::UrlOpenerOf(*this);
    if (!opener) {
        engine::Log::Warning("OpenURL: this run has no external handler for addresses");
        return;
    }
    const std::string& address = url.empty() ? engine::ServicesOf(*this).storeURL : url;
    if (auto opened = opener->OpenURL(address); !opened) engine::Log::Warning("OpenURL: " + opened.error());
}
