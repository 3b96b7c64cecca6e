#pragma once
// Opening an address in the external handler (the browser or the store app).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/core/System.h"

namespace engine {

class UrlOpener : public EngineSystem {
public:
    // Only http and https addresses are handed on; anything else is refused,
    // so a setting cannot make the button start a program or open a file.
    Status OpenURL(const std::string& url);

protected:
    virtual Status Open(const std::string& url) = 0;
};

// Through SDL, which starts the desktop's opener (xdg-open) directly, with no shell.
class SdlUrlOpener : public UrlOpener {
protected:
    Status Open(const std::string& url) override;
};

// The installed opener, or nullptr in a run without one.
UrlOpener* UrlOpenerOf(const Component& component);

}  // namespace engine
