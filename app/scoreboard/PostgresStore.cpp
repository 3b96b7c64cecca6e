#include "app/scoreboard/PostgresStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <mutex>

#include "engine/platform/SharedLibrary.h"

namespace app::scoreboard {
namespace {

// Two servers starting at once on an empty database would race to make the
// same tables; the lock (a number of our own) makes the second one wait.
constexpr const char* kSchema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(4611686018427388471);
CREATE TABLE IF NOT EXISTS boards(
  id BIGSERIAL PRIMARY KEY,
  write_hash BYTEA NOT NULL UNIQUE,
  read_code TEXT NOT NULL UNIQUE,
  created_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  board BIGINT NOT NULL REFERENCES boards(id),
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  reached BIGINT NOT NULL,
  PRIMARY KEY(board, name));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, score DESC, reached);
CREATE SEQUENCE IF NOT EXISTS scores_reached;
COMMIT;
)";

// "reached" comes from one sequence, not a clock: servers on several
// machines agree on the order in which equal scores were reached.
constexpr std::pair<const char*, const char*> kStatements[] = {
    {"create", "INSERT INTO boards(write_hash, read_code, created_ms) VALUES($1, $2, $3)"},
    {"add",
     "WITH board AS (SELECT id FROM boards WHERE write_hash = $1), "
     "stored AS (INSERT INTO scores(board, name, score, reached) "
     "  SELECT id, $2, $3, nextval('scores_reached') FROM board "
     "  ON CONFLICT(board, name) DO UPDATE SET score = excluded.score, reached = excluded.reached "
     "  WHERE excluded.score > scores.score) "
     "SELECT count(*) FROM board"},
    // One row of NULLs for a board without scores, none for no board.
    {"list",
     "SELECT s.name, s.score FROM boards b LEFT JOIN scores s ON s.board = b.id WHERE b.read_code = $1 "
     "ORDER BY s.score DESC, s.reached, s.name LIMIT $2"},
};

// libpq, opened by the first store (see engine/platform/SharedLibrary.h): its
// functions as the header declares them.
struct PqApi {
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQclear) clear;
    decltype(&PQfinish) finish;
    decltype(&PQconnectdbParams) connectdbParams;
    decltype(&PQstatus) status;
    decltype(&PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&PQexecPrepared) execPrepared;
    decltype(&PQexec) exec;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQprepare) prepare;
    decltype(&PQntuples) ntuples;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQgetlength) getlength;
};

// Once for the process; nullptr, with the reason in `error`, when libpq is not
// there or lacks a function.
const PqApi* LoadPq(std::string& error) {
    static engine::SharedLibrary library({"libpq.so.5"});
    static PqApi api{};
    static const bool loaded = [] {
        if (!library.Open()) return false;
        return library.Bind("PQerrorMessage", api.errorMessage) &&
               library.Bind("PQclear", api.clear) &&
               library.Bind("PQfinish", api.finish) &&
               library.Bind("PQconnectdbParams", api.connectdbParams) &&
               library.Bind("PQstatus", api.status) &&
               library.Bind("PQsetNoticeProcessor", api.setNoticeProcessor) &&
               library.Bind("PQexecPrepared", api.execPrepared) &&
               library.Bind("PQexec", api.exec) &&
               library.Bind("PQresultStatus", api.resultStatus) &&
               library.Bind("PQprepare", api.prepare) &&
               library.Bind("PQntuples", api.ntuples) &&
               library.Bind("PQgetvalue", api.getvalue) &&
               library.Bind("PQgetisnull", api.getisnull) &&
               library.Bind("PQgetlength", api.getlength);
    }();
    if (!loaded) error = "PostgreSQL needs libpq: " + library.error();
    return loaded ? &api : nullptr;
}

// Set by the first store that loads libpq; connections exist only after that.
const PqApi* pq = nullptr;

std::string Message(pg_conn* conn) {
    std::string text = conn ? pq->errorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Up to three parameters, each text or (for the write code's hash) bytes.
struct PostgresStore::Params {
    std::vector<std::string> values;
    std::vector<int> binary;
    int Count() const { return static_cast<int>(values.size()); }
};

void PostgresStore::ResultDeleter::operator()(pg_result* r) const { pq->clear(r); }

engine::Result<std::unique_ptr<PostgresStore>> PostgresStore::Open(const std::string& address, int connections) {
    {
        static std::mutex loading;
        std::lock_guard lock(loading);
        std::string why;
        if (!pq) pq = LoadPq(why);
        if (!pq) return engine::Error{why};
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(address, std::max(1, connections)));
    auto first = store->Connect();
    if (!first) return engine::Error{first.error()};
    store->Return(*first);
    return store;
}

PostgresStore::~PostgresStore() {
    for (pg_conn* c : m_Idle) pq->finish(c);
}

engine::Result<pg_conn*> PostgresStore::Connect() {
    // Defaults first: what the address says overrides them. Without the
    // timeouts a database host that stops answering (rather than refusing)
    // would hold the start, or a worker, for as long as TCP keeps trying.
    const char* keys[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "application_name",
                          "client_encoding", "dbname", nullptr};
    const char* values[] = {"10", "10000", "30", "notekart scoreboard", "UTF8", m_Address.c_str(), nullptr};
    pg_conn* conn = pq->connectdbParams(keys, values, 1);
    if (!conn || pq->status(conn) != CONNECTION_OK) {
        std::string why = "cannot reach the database: " + Message(conn);
        pq->finish(conn);
        return engine::Error{why};
    }
    // "relation already exists, skipping" on every start is no news.
    pq->setNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    std::unique_ptr<pg_result, ResultDeleter> setup(pq->exec(conn, kSchema));
    if (pq->resultStatus(setup.get()) != PGRES_COMMAND_OK) {
        std::string why = "the database is not a scoreboard database: " + Message(conn);
        pq->finish(conn);
        return engine::Error{why};
    }
    for (auto [name, sql] : kStatements) {
        std::unique_ptr<pg_result, ResultDeleter> prepared(pq->prepare(conn, name, sql, 0, nullptr));
        if (pq->resultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            std::string why = "the database is not a scoreboard database: " + Message(conn);
            pq->finish(conn);
            return engine::Error{why};
        }
    }
    return conn;
}

engine::Result<pg_conn*> PostgresStore::Borrow(bool fresh) {
    {
        std::unique_lock lock(m_Mutex);
        m_Freed.wait(lock, [&] { return !m_Idle.empty() || m_Open < m_Max; });
        if (!m_Idle.empty() && !fresh) {
            pg_conn* conn = m_Idle.back();
            m_Idle.pop_back();
            return conn;
        }
        if (m_Open >= m_Max) {
            // A new one is wanted and the pool is full: an idle one makes room.
            pq->finish(m_Idle.back());
            m_Idle.pop_back();
            --m_Open;
        }
        ++m_Open;  // the place is taken before the slow connect, which is outside the lock
    }
    auto conn = Connect();
    if (!conn) {
        std::lock_guard lock(m_Mutex);
        --m_Open;
        m_Freed.notify_one();
    }
    return conn;
}

void PostgresStore::Return(pg_conn* conn) {
    std::lock_guard lock(m_Mutex);
    m_Idle.push_back(conn);
    m_Freed.notify_one();
}

void PostgresStore::Discard(pg_conn* conn) {
    pq->finish(conn);
    std::lock_guard lock(m_Mutex);
    --m_Open;
    m_Freed.notify_one();
}

engine::Result<PostgresStore::ResultPtr> PostgresStore::Run(const char* statement, const Params& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& v : params.values) {
        values.push_back(v.data());
        lengths.push_back(static_cast<int>(v.size()));
    }
    std::string why;
    // A connection that broke while idle is found out on its first use; the
    // second attempt is on a new connection. Each statement is safe to run
    // twice: a score stored once is not bettered by itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto conn = Borrow(attempt > 0);
        if (!conn) {
            why = conn.error();
            continue;
        }
        ResultPtr result(pq->execPrepared(*conn, statement, params.Count(), values.data(), lengths.data(),
                                        params.binary.data(), 0));
        const ExecStatusType status = pq->resultStatus(result.get());
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            Return(*conn);
            return result;
        }
        why = Message(*conn);
        if (pq->status(*conn) == CONNECTION_OK) {
            Return(*conn);
            break;  // the statement itself failed: another connection would not help
        }
        Discard(*conn);
    }
    return engine::Error{why};
}

engine::Result<BoardCodes> PostgresStore::CreateBoard() {
    auto codes = NewBoardCodes();
    if (!codes) return codes;
    auto done = Run("create", {{WriteCodeHash(codes->writeCode), codes->readCode, std::to_string(NowMs())}, {1, 0, 0}});
    if (!done) return engine::Error{"cannot create the board: " + done.error()};
    return codes;
}

engine::Result<bool> PostgresStore::Add(const std::string& writeCode, const std::string& name, std::int32_t score) {
    auto done = Run("add", {{WriteCodeHash(writeCode), name, std::to_string(score)}, {1, 0, 0}});
    if (!done) return engine::Error{"cannot store the score: " + done.error()};
    return pq->ntuples(done->get()) == 1 && std::string(pq->getvalue(done->get(), 0, 0)) != "0";
}

engine::Result<std::optional<std::vector<ScoreEntry>>> PostgresStore::List(const std::string& readCode) {
    auto done = Run("list", {{readCode, std::to_string(kListLimit)}, {0, 0}});
    if (!done) return engine::Error{"cannot read the board: " + done.error()};
    pg_result* rows = done->get();
    const int n = pq->ntuples(rows);
    if (n == 0) return std::optional<std::vector<ScoreEntry>>();
    std::vector<ScoreEntry> entries;
    for (int i = 0; i < n; ++i) {
        if (pq->getisnull(rows, i, 0)) continue;
        entries.push_back({std::string(pq->getvalue(rows, i, 0), static_cast<std::size_t>(pq->getlength(rows, i, 0))),
                           static_cast<std::int32_t>(std::stol(pq->getvalue(rows, i, 1)))});
    }
    return std::optional<std::vector<ScoreEntry>>(std::move(entries));
}

}  // namespace app::scoreboard
