/*
 * Checks an address's scheme, characters and length before a subclass's Open sees it; the SDL
 * subclass turns a failed launch into an error carrying SDL's text.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"

namespace engine {

Status UrlOpener::OpenURL(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    bool printable = true;
    // Without the cast, bytes of 0x80 and up could compare as negative and be refused as control
    // characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) printable = false;
    if (!http || !printable || url.size() <= 8) return Error{"only http and https addresses are opened"};
    return Open(url);
}

Status SdlUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) return Error{std::string("cannot open the address: ") + SDL_GetError()};
    return Ok{};
}

UrlOpener* UrlOpenerOf(const Component& component) { return component.engine().FindSystem<UrlOpener>(); }

}  // namespace engine
