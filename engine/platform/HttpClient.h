#pragma once
// Web requests for components: an HTTP GET that never blocks the frame. The
// request runs elsewhere (a worker thread); a routine co_awaits the returned
// operation and is resumed in the routine phase of the frame after it ends:
//
//   engine::HttpReply reply = co_await engine::HttpOf(*this)->Get(url);
//   if (!reply.ok()) engine::Log::Info("failed: " + reply.error);
//
// When the routine goes first (its component was destroyed, the scene
// reloaded), the request still ends on its own and its reply is dropped: the
// operation's state is shared, so nothing is freed twice and nothing resumes.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/System.h"

namespace engine {

struct HttpReply {
    // Empty on success. Never holds the URL's path or query (they may carry an
    // access code): a failure names the host and what went wrong.
    std::string error;
    std::string body;
    bool ok() const { return error.empty(); }
};

class HttpClient : public EngineSystem {
public:
    virtual PendingOperation<HttpReply> Get(const std::string& url) = 0;
};

// The installed client, or nullptr in a run without one.
HttpClient* HttpOf(const Component& component);

// "scheme://host[:port]" of an absolute URL, without user name, path or query;
// "the server" when the text is not such a URL. For error texts.
std::string HostOf(const std::string& url);

}  // namespace engine
