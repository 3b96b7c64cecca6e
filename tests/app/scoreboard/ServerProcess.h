#pragma once
// A board server in a child process of its own, for tests that kill it or
// starve it of file descriptors without touching the test program. The child
// binds a free port on 127.0.0.1, runs `beforeServing` (a resource limit,
// say), tells the parent the port and serves; the parent's object kills it
// with SIGKILL and reaps it when it goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"

namespace testing_support {

class ServerProcess {
public:
    // `db`: an SQLite file or a postgresql:// address.
    ServerProcess(const std::string& db, int threads, int keepAliveSeconds,
                  const std::function<void()>& beforeServing = {}) {
        int portPipe[2];
        if (::pipe(portPipe) != 0) return;
        std::fflush(nullptr);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(portPipe[0]);
            auto store = app::scoreboard::ScoreboardStore::OpenNamed(db, threads);
            if (!store) ::_exit(3);
            app::scoreboard::ScoreboardServer server(**store, threads, keepAliveSeconds);
            auto bound = server.Bind("127.0.0.1", 0);
            if (!bound) ::_exit(4);
            const int p = bound.value();
            if (beforeServing) beforeServing();
            if (::write(portPipe[1], &p, sizeof p) != sizeof p) ::_exit(5);
            server.Run();
            ::_exit(0);
        }
        ::close(portPipe[1]);
        // The port listens from Bind on: a request waits in its queue until the server runs.
        if (m_Pid > 0 && ::read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) port = 0;
        ::close(portPipe[0]);
    }
    ~ServerProcess() { Kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // At once, as a crash or a power cut would end it; then reaped.
    void Kill() {
        if (m_Pid <= 0) return;
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }
    pid_t pid() const { return m_Pid; }

    int port = 0;  // 0 when the child could not start or serve

private:
    pid_t m_Pid = -1;
};

}  // namespace testing_support
