/*
 * Listens on a loopback port and serves it from one background thread, so connections are handled
 * strictly one after another. The constructor opens the socket, learns the port and starts the
 * thread; the thread accepts, reads the request head and acts out the chosen behaviour until the
 * destructor sets m_Stop and joins it. Of what the thread reads, only m_Stop and m_Connections
 * change after it starts.
 */
#pragma once
// A small HTTP server on 127.0.0.1 that misbehaves on purpose, for the faults
// a web client must survive: it answers every connection the same way.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FaultyHttpServer {
public:
    enum class Behaviour {
        Reply,        // sends `reply` as it is (status line, headers, body) and closes
        NeverAnswer,  // accepts, reads, says nothing until stopped
        CutOff,       // promises 1000 bytes, sends 10, closes
        Huge,         // a 200 with a 10 MB body
    };

    explicit FaultyHttpServer(Behaviour behaviour, std::string reply = {})
        : m_Behaviour(behaviour), m_Reply(std::move(reply)) {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers in parallel tests don't collide;
        // getsockname below reads back which one it was.
        addr.sin_port = 0;
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_Listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
        // Started last, because Serve reads the socket, behaviour and reply without a lock.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~FaultyHttpServer() {
        // The flag must be set before the join, or Serve would never end; the socket is closed
        // after it, so the thread never polls a closed descriptor.
        m_Stop = true;
        m_Thread.join();
        ::close(m_Listen);
    }

    int port() const { return m_Port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    // Connections accepted so far.
    int connections() const { return m_Connections.load(); }

    // A reply with this status and body.
    static std::string Status(int code, const std::string& body = "") {
        return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // A port on which nobody listens (bound and closed at once).
    static int RefusingPort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    void Serve() {
        std::vector<int> open;
        while (!m_Stop) {
            pollfd p{m_Listen, POLLIN, 0};
            // Waits at most 20 ms, so an idle loop soon sees m_Stop; a blocking accept would hold
            // up the destructor until another client came.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(m_Listen, nullptr, nullptr);
            if (c < 0) continue;
            ++m_Connections;
            ReadRequest(c);
            switch (m_Behaviour) {
                case Behaviour::Reply: SendAll(c, m_Reply); break;
                // This skips the close below: the descriptor stays open until the loop ends, so
                // the client meets silence and not a closed connection.
                case Behaviour::NeverAnswer: open.push_back(c); continue;
                case Behaviour::CutOff:
                    SendAll(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nann|120\nb");
                    break;
                case Behaviour::Huge: {
                    const std::size_t size = 10u << 20;
                    SendAll(c, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
                    const std::string chunk(64 * 1024, 'x');
                    // 10485760 bytes in chunks of 65536 make 160 sends; a client that hangs up or
                    // a stop ends them early.
                    for (std::size_t sent = 0; sent < size && !m_Stop; sent += chunk.size())
                        if (!SendAll(c, chunk)) break;
                    break;
                }
            }
            ::close(c);
        }
        for (int c : open) ::close(c);
    }
    static void ReadRequest(int c) {
        std::string got;
        char buffer[4096];
        // Only the head is waited for, up to its blank line, even when it arrives in pieces. The
        // two seconds limit each wait, not the whole request.
        while (got.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    static bool SendAll(int c, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // MSG_NOSIGNAL turns a hung-up client into an error return; otherwise SIGPIPE could
            // end the whole test program. A send may take only part of the data, hence the offset.
            const ssize_t n = ::send(c, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    Behaviour m_Behaviour;
    std::string m_Reply;
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Connections{0};
    std::thread m_Thread;
};

}  // namespace testing_support
