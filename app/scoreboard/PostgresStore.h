#pragma once
// The boards in a PostgreSQL database, for more than one machine: several
// server processes (behind one name, or one per school) can share one
// database and all see the same boards. A pool of connections, each with the
// statements prepared; an add is one statement, so it is whole or not at all,
// and it is committed before it is answered. A connection that breaks (the
// database restarted, the network dropped) is thrown away and the request
// tried once more on a new one; when that fails too the request is an error
// (the server answers 500) and the next request tries again.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/scoreboard/ScoreboardStore.h"

struct pg_conn;
struct pg_result;

namespace app::scoreboard {

class PostgresStore final : public ScoreboardStore {
public:
    // `address`: a libpq connection URI ("postgresql://user@host:5432/boards").
    // Connects once, and makes the tables when they are absent; an error when
    // the database cannot be reached or holds tables of another shape.
    static engine::Result<std::unique_ptr<PostgresStore>> Open(const std::string& address, int connections);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    engine::Result<BoardCodes> CreateBoard() override;
    engine::Result<bool> Add(const std::string& writeCode, const std::string& name, std::int32_t score) override;
    engine::Result<std::optional<std::vector<ScoreEntry>>> List(const std::string& readCode) override;

private:
    struct ResultDeleter {
        void operator()(pg_result* r) const;
    };
    using ResultPtr = std::unique_ptr<pg_result, ResultDeleter>;
    struct Params;

    PostgresStore(std::string address, int connections) : m_Address(std::move(address)), m_Max(connections) {}
    engine::Result<pg_conn*> Connect();
    // A connection from the pool, a new one when `fresh` or none is idle.
    engine::Result<pg_conn*> Borrow(bool fresh);
    void Return(pg_conn* conn);
    void Discard(pg_conn* conn);
    // Runs a prepared statement, once more on a new connection when the first one broke.
    engine::Result<ResultPtr> Run(const char* statement, const Params& params);

    std::string m_Address;
    int m_Max;
    std::mutex m_Mutex;
    std::condition_variable m_Freed;
    std::vector<pg_conn*> m_Idle;
    int m_Open = 0;  // idle and lent out
};

}  // namespace app::scoreboard
