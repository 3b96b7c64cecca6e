#pragma once
// The HTTP client on libcurl: one worker thread drives every request through
// curl's multi interface, so a slow or silent server never holds up a frame.
#include <cstddef>
#include <memory>

#include "engine/platform/HttpClient.h"

namespace engine {

struct HttpLimits {
    // Milliseconds to establish the connection; a host that never answers the
    // connection attempt fails after this.
    long connectTimeoutMs = 5000;
    // Milliseconds for the whole request, reply included; a server that
    // accepts and then says nothing fails after this.
    long totalTimeoutMs = 15000;
    // Bytes of reply body; a larger reply is an error rather than a cut list.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
};

// Redirects are not followed (a 3xx is an error), only http and https are
// spoken, and a status of 400 or more is an error naming the status.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpLimits limits = {});
    // Stops the worker at once; requests still running end with an error.
    ~CurlHttpClient() override;

    PendingOperation<HttpReply> Get(const std::string& url) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine
