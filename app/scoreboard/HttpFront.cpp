#include "app/scoreboard/HttpFront.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/scoreboard/RequestHead.h"

namespace app::scoreboard {
namespace {

using Clock = std::chrono::steady_clock;

// After an error reply the connection is read and dropped for this long
// before it is closed: closing with unread bytes resets the connection, and
// the reset can overtake the reply on its way to the client.
constexpr std::chrono::milliseconds kLinger{1000};

struct Connection {
    int fd = -1;
    std::string buffer;
    Clock::time_point deadline;
    bool idle = false;      // between requests: the keep-alive wait, not the head deadline
    bool lingering = false; // answered with an error; only read until closed
    bool ended = false;     // the client has shut its side
};

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

std::string Format(const Reply& reply, bool keepAlive) {
    // nosniff: a name holding "<script>" in a text reply must never be taken for HTML.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) +
                      "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " +
                      std::to_string(reply.body.size()) + "\r\nX-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (!keepAlive) out += "Connection: close\r\n";
    out += "\r\n";
    return out + reply.body;
}

bool SendAll(int fd, std::string_view data, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        return false;
    }
    return true;
}

Reply ErrorReply(RequestHead::State state) {
    if (state == RequestHead::State::TooLarge) return {431, "request header fields too large\n"};
    return {400, "bad request: not an HTTP/1.1 request\n"};
}

}  // namespace

struct HttpFront::Impl {
    Handler handler;
    HttpFrontOptions options;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<int> open{0};
    Clock::time_point acceptPausedUntil;  // the reader's own

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<std::unique_ptr<Connection>> ready;       // complete heads, for the workers
    std::vector<std::unique_ptr<Connection>> returned;   // kept alive, back to the reader

    void Wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);  // a full pipe is already awake
    }

    void Close(Connection& c) {
        if (c.fd >= 0) {
            ::close(c.fd);
            c.fd = -1;
            --open;
        }
    }

    // Answers an error from the reader thread without waiting on the client.
    void Refuse(Connection& c, RequestHead::State state) {
        const std::string out = Format(ErrorReply(state), false);
        [[maybe_unused]] const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(c.fd, SHUT_WR);
        c.lingering = true;
        c.buffer.clear();
        c.buffer.shrink_to_fit();
        c.deadline = Clock::now() + kLinger;
    }

    // Answers every complete request in the buffer. True when the connection
    // goes back to the reader for more.
    bool ServeBuffered(Connection& c) {
        for (;;) {
            const RequestHead head = ParseRequestHead(c.buffer);
            if (head.state == RequestHead::State::Incomplete) {
                if (c.ended) return false;
                c.idle = c.buffer.empty();
                c.deadline = Clock::now() + (c.idle ? options.keepAlive : options.headDeadline);
                return true;
            }
            if (head.state != RequestHead::State::Complete) {
                SendAll(c.fd, Format(ErrorReply(head.state), false), options.writeDeadline);
                return false;
            }
            c.buffer.erase(0, head.bytes);
            const Reply reply = handler(head.method, head.target);
            // Only GETs keep the connection: a HEAD's reply must have no body, and
            // other methods are refused anyway.
            const bool keep =
                head.keepAlive && head.method == "GET" && options.keepAlive.count() > 0 && !c.ended && !stopping;
            if (!SendAll(c.fd, Format(reply, keep), options.writeDeadline) || !keep) return false;
        }
    }

    void Work() {
        for (;;) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(mutex);
                workAvailable.wait(lock, [&] { return !ready.empty() || stopping; });
                if (ready.empty()) return;
                c = std::move(ready.front());
                ready.pop_front();
            }
            if (ServeBuffered(*c)) {
                std::lock_guard lock(mutex);
                returned.push_back(std::move(c));
            } else {
                Close(*c);
            }
            Wake();
        }
    }

    void Accept(std::vector<std::unique_ptr<Connection>>& reading) {
        while (open < options.maxConnections) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors, the listener stays readable: without a pause
                // the loop would spin until some connection ends.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                return;  // EAGAIN, or a connection that went away before it was taken
            }
            ++open;
            // Replies are small: without this, delayed acknowledgements add 40 ms to each.
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            c->deadline = Clock::now() + options.headDeadline;
            reading.push_back(std::move(c));
        }
    }

    // Reads what has arrived. False when the connection is done with.
    bool Receive(Connection& c) {
        char chunk[4096];
        for (;;) {
            // A complete or oversized head is not read past: the rest waits in the socket.
            if (!c.lingering && c.buffer.size() >= kMaxHeadBytes) return true;
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                if (c.lingering) continue;
                if (c.idle) {
                    c.idle = false;
                    c.deadline = Clock::now() + options.headDeadline;
                }
                c.buffer.append(chunk, static_cast<std::size_t>(n));
                if (ParseRequestHead(c.buffer).state != RequestHead::State::Incomplete) return true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n == 0 && !c.lingering && !c.buffer.empty()) {
                c.ended = true;  // a request followed by a half-close still gets its answer
                return true;
            }
            return false;
        }
    }

    void Read(std::vector<std::unique_ptr<Connection>>& reading) {
        std::vector<pollfd> polled;
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                for (auto& c : returned) reading.push_back(std::move(c));
                returned.clear();
            }
            const auto now = Clock::now();
            std::erase_if(reading, [&](std::unique_ptr<Connection>& c) {
                if (c->deadline > now) return false;
                if (!c->idle && !c->lingering && !c->buffer.empty()) {
                    const std::string out = Format({408, "the request head took too long\n"}, false);
                    [[maybe_unused]] const ssize_t n =
                        ::send(c->fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                Close(*c);
                return true;
            });
            auto next = now + std::chrono::seconds(1);
            for (const auto& c : reading) next = std::min(next, c->deadline);

            polled.clear();
            polled.push_back({wake[0], POLLIN, 0});
            const bool accepting = open < options.maxConnections && now >= acceptPausedUntil;
            if (!accepting && now < acceptPausedUntil) next = std::min(next, acceptPausedUntil);
            polled.push_back({accepting ? listenFd : -1, POLLIN, 0});
            for (const auto& c : reading) polled.push_back({c->fd, POLLIN, 0});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (polled[0].revents) {
                char drain[256];
                while (::read(wake[0], drain, sizeof drain) > 0) {
                }
            }
            // Connections are handled before new ones are added, so indices match.
            std::vector<std::unique_ptr<Connection>> still;
            for (std::size_t i = 0; i < reading.size(); ++i) {
                auto& c = reading[i];
                if (polled[i + 2].revents == 0) {
                    still.push_back(std::move(c));
                    continue;
                }
                if (!Receive(*c)) {
                    Close(*c);
                    continue;
                }
                if (c->lingering) {
                    still.push_back(std::move(c));
                    continue;
                }
                const auto state = ParseRequestHead(c->buffer).state;
                if (state == RequestHead::State::Complete) {
                    {
                        std::lock_guard lock(mutex);
                        ready.push_back(std::move(c));
                    }
                    workAvailable.notify_one();
                } else if (state == RequestHead::State::Incomplete) {
                    if (c->ended) Close(*c);
                    else still.push_back(std::move(c));
                } else {
                    Refuse(*c, state);
                    still.push_back(std::move(c));
                }
            }
            reading = std::move(still);
            if (polled[1].revents) Accept(reading);
        }
    }
};

HttpFront::HttpFront(Handler handler, HttpFrontOptions options) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->handler = std::move(handler);
    m_Impl->options = options;
    if (::pipe2(m_Impl->wake, O_NONBLOCK | O_CLOEXEC) != 0) m_Impl->wake[0] = m_Impl->wake[1] = -1;
}

HttpFront::~HttpFront() {
    Stop();
    if (m_Impl->listenFd >= 0) ::close(m_Impl->listenFd);
    for (int fd : m_Impl->wake)
        if (fd >= 0) ::close(fd);
}

engine::Result<int> HttpFront::Bind(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    if (m_Impl->wake[0] < 0) return engine::Error{"cannot listen on " + where + ": " + std::strerror(errno)};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found); rc != 0)
        return engine::Error{"cannot listen on " + where + ": " + ::gai_strerror(rc)};
    std::string problem = "no address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            problem = std::strerror(errno);
            continue;
        }
        // Lets a restarted server take its port while old connections linger in
        // TIME_WAIT. Unlike SO_REUSEPORT it does not let two servers share a
        // listening port: the second one's bind fails.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, m_Impl->options.listenBacklog) != 0) {
            problem = std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                          : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        ::freeaddrinfo(found);
        if (m_Impl->listenFd >= 0) ::close(m_Impl->listenFd);
        m_Impl->listenFd = fd;
        return boundPort;
    }
    ::freeaddrinfo(found);
    return engine::Error{"cannot listen on " + where + ": " + problem};
}

void HttpFront::Run() {
    Impl& impl = *m_Impl;
    if (impl.listenFd < 0 || impl.stopping) return;
    impl.running = true;
    std::vector<std::thread> workers;
    for (int i = 0; i < std::max(1, impl.options.workers); ++i) workers.emplace_back([&impl] { impl.Work(); });
    std::vector<std::unique_ptr<Connection>> reading;
    impl.Read(reading);
    impl.stopping = true;
    impl.workAvailable.notify_all();
    for (auto& w : workers) w.join();
    for (auto& c : reading) impl.Close(*c);
    for (auto& c : impl.returned) impl.Close(*c);
    for (auto& c : impl.ready) impl.Close(*c);
    impl.returned.clear();
    impl.ready.clear();
    ::close(impl.listenFd);
    impl.listenFd = -1;
    impl.running = false;
}

bool HttpFront::IsRunning() const { return m_Impl->running; }

void HttpFront::Stop() {
    {
        // Under the lock, so that a worker between its check and its wait cannot miss it.
        std::lock_guard lock(m_Impl->mutex);
        m_Impl->stopping = true;
    }
    m_Impl->workAvailable.notify_all();
    if (m_Impl->wake[1] >= 0) m_Impl->Wake();
}

}  // namespace app::scoreboard
