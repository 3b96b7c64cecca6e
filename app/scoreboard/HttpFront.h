#pragma once
// A small HTTP/1.1 server for short GET requests: one thread reads the heads
// of every connection at once with poll(), each under a deadline, and hands
// only complete requests to a fixed set of workers. A client that sends
// slowly, or never finishes its head, holds a few bytes and a socket, never
// a worker; a head over the caps of RequestHead.h is answered 431 and closed.
// Keep-alive and pipelined requests are answered each, in order.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace app::scoreboard {

struct Reply {
    Reply() = default;
    Reply(int status_, std::string body_, std::string contentType_ = "text/plain; charset=utf-8")
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)) {}

    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    // Further header lines ("Content-Security-Policy", ...), each name and value.
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpFrontOptions {
    int workers = 32;
    // How long an idle connection is kept for its next request; 0 answers
    // every request with "Connection: close".
    std::chrono::milliseconds keepAlive{1000};
    // From a connection's first byte (or its first byte after a reply) to the
    // end of the head. It is not restarted by each byte that arrives.
    std::chrono::milliseconds headDeadline{5000};
    // Sending one reply; replies are small, so only a client that reads nothing hits it.
    std::chrono::milliseconds writeDeadline{5000};
    // Connections held at once; beyond it new ones wait in the listen queue.
    int maxConnections = 512;
    int listenBacklog = 128;
};

class HttpFront {
public:
    using Handler = std::function<Reply(const std::string& method, const std::string& target)>;

    HttpFront(Handler handler, HttpFrontOptions options);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens (connections queue from here on); port 0 takes a free
    // one. A port another socket holds is an error, not shared.
    engine::Result<int> Bind(const std::string& host, int port);
    // Serves until Stop; returns at once when not bound or already stopped.
    void Run();
    bool IsRunning() const;
    // From any thread, before, during or after Run.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace app::scoreboard
