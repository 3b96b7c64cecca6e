#pragma once
// A PostgreSQL server of the test's own: a new cluster (initdb) in a temp
// folder, listening on a free port on 127.0.0.1 only, stopped and removed at
// the end. As root it runs as "nobody", since the server refuses to run as
// root. Each test takes a database of its own from it.
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempPostgres {
public:
    // `durable`: fsync as in production (for figures); tests need not wait for the disk.
    explicit TempPostgres(bool durable = false) {
        for (const char* bin : {"/usr/lib/postgresql/17/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/15/bin"})
            if (std::filesystem::exists(std::filesystem::path(bin) / "pg_ctl")) m_Bin = bin;
        if (m_Bin.empty()) {
            m_Problem = "PostgreSQL is not installed (Debian package postgresql)";
            m_Installed = false;
            return;
        }
        char pattern[] = "/tmp/notekart_pg_XXXXXX";
        if (!::mkdtemp(pattern)) {
            m_Problem = "no temp folder";
            return;
        }
        m_Folder = pattern;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(m_Folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_Problem = "cannot give the temp folder to nobody";
                return;
            }
            m_As = "runuser -u nobody -- ";
        }
        m_Port = FreePort();
        const std::string init = m_As + m_Bin + "/initdb -D " + Data() +
                                 " -U notekart --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync >" + InitLog() + " 2>&1";
        if (std::system(init.c_str()) != 0) {
            m_Problem = "initdb failed, see " + InitLog();
            return;
        }
        // The free port is free when asked; another test may take it before
        // the server binds it, so a failed start tries another one.
        for (int attempt = 0; attempt < 5 && !m_Running; ++attempt) {
            if (attempt > 0) m_Port = FreePort();
            m_Options = "-p " + std::to_string(m_Port) + " -k " + m_Folder.string() +
                        " -c listen_addresses=127.0.0.1 -c max_connections=200" + (durable ? "" : " -c fsync=off");
            Start();
        }
        if (!m_Running) m_Problem = "the server did not start, see " + Log();
    }
    ~TempPostgres() {
        Stop();
        std::error_code ec;
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ec);
    }
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    // Empty when the server runs; else why not.
    const std::string& problem() const { return m_Problem; }
    // False only when there is no PostgreSQL to run: the one reason to skip.
    bool installed() const { return m_Installed; }

    bool Start() {
        const std::string start = m_As + m_Bin + "/pg_ctl -D " + Data() + " -l " + Log() + " -w -o '" + m_Options +
                                  "' start >/dev/null 2>&1";
        m_Running = std::system(start.c_str()) == 0;
        return m_Running;
    }
    // At once, as a crash of the database machine would end it.
    void Stop() {
        if (!m_Running) return;
        const std::string stop = m_As + m_Bin + "/pg_ctl -D " + Data() + " -m immediate -w stop >/dev/null 2>&1";
        [[maybe_unused]] const int rc = std::system(stop.c_str());
        m_Running = false;
    }

    std::string Address(const std::string& database) const {
        return "postgresql://notekart@127.0.0.1:" + std::to_string(m_Port) + "/" + database;
    }
    // A new, empty database; its address.
    std::string NewDatabase() {
        const std::string name = "board" + std::to_string(++m_Made);
        PGconn* conn = PQconnectdb(Address("postgres").c_str());
        PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        PQclear(r);
        PQfinish(conn);
        return Address(name);
    }
    int port() const { return m_Port; }

private:
    std::string Data() const { return (m_Folder / "data").string(); }
    std::string Log() const { return (m_Folder / "server.log").string(); }
    std::string InitLog() const { return (m_Folder / "initdb.log").string(); }

    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    std::string m_Bin, m_As, m_Options, m_Problem;
    std::filesystem::path m_Folder;
    int m_Port = 0;
    int m_Made = 0;
    bool m_Running = false;
    bool m_Installed = true;
};

}  // namespace testing_support
