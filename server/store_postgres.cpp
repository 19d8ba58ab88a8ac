/*
 * Keeps players, submitted runs and ranked games in PostgreSQL, so that several servers can work
 * off one queue. Each public call borrows a connection from a pool guarded by a mutex, runs its
 * statements and hands the connection back; errors the database reports surface as StoreError. A
 * run enters as 'queued' through AddRun, turns 'replaying' when ClaimRun takes it, and ends
 * 'accepted' or 'refused' in FinishRun, which also files its games in entries for Table and Run to
 * read. A claim records the backend process that took it, which is how RequeueAbandoned finds runs
 * whose server has gone.
 */
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "server/store.hpp"

namespace server {
namespace {

// The UNIQUE run_hash and the game_key primary key are what AddRun and FinishRun lean on to spot
// duplicates. entries copies player, seed and received from the run so that ranking needs no join,
// and entries_rank and entries_day follow Table's sort order. claimed_by is null except while a
// run is 'replaying'.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs(id BIGSERIAL PRIMARY KEY, run_hash TEXT NOT NULL UNIQUE,
  player TEXT NOT NULL REFERENCES players(name), received TEXT NOT NULL, state TEXT NOT NULL,
  verdict TEXT NOT NULL DEFAULT '', seed BIGINT NOT NULL DEFAULT 0, ticks BIGINT NOT NULL DEFAULT 0,
  bytes BIGINT NOT NULL, replays INTEGER NOT NULL DEFAULT 0, claimed_by BIGINT, recording BYTEA NOT NULL);
CREATE INDEX IF NOT EXISTS runs_queue ON runs(state, id);
CREATE TABLE IF NOT EXISTS entries(game_key TEXT PRIMARY KEY, run_id BIGINT NOT NULL REFERENCES runs(id),
  game INTEGER NOT NULL, end_tick BIGINT NOT NULL, frags INTEGER NOT NULL, ticks BIGINT NOT NULL,
  player TEXT NOT NULL, seed BIGINT NOT NULL, received TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS entries_rank ON entries(frags DESC, ticks DESC, received, run_id, game);
CREATE INDEX IF NOT EXISTS entries_day ON entries(seed, frags DESC, ticks DESC, received, run_id, game);
CREATE INDEX IF NOT EXISTS entries_run ON entries(run_id);
)";

// One query's rows, freed on every path out.
class Result {
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    // The source is left null so that its destructor clears nothing; otherwise both would free the
    // same rows.
    Result(Result&& other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(m_result); }
    std::string Text(int row, int column) const {
        // The length comes from libpq, not from a terminator, so a recording with zero bytes in it
        // arrives whole. An SQL NULL reads as an empty string.
        return std::string(PQgetvalue(m_result, row, column),
                           static_cast<std::size_t>(PQgetlength(m_result, row, column)));
    }
    // Needs a column fetched as text. stoll throws on an empty string, so a NULL cannot pass for
    // 0.
    std::int64_t Int(int row, int column) const { return std::stoll(Text(row, column)); }
    // libpq gives the count as text: "1" for an INSERT that stored its row, "0" when ON CONFLICT
    // skipped it.
    std::int64_t Changed() const { return std::atoll(PQcmdTuples(m_result)); }
    PGresult* Raw() const { return m_result; }

private:
    PGresult* m_result;
};

// Values travel apart from the statement (text, or binary for a recording), never inside it.
struct Param {
    std::string Value;
    bool Binary = false;
    // The constructors are implicit so that a braced list can mix strings and numbers. A number
    // travels as decimal text, and the server reads it as the type its place calls for.
    Param(std::string text) : Value(std::move(text)) {}
    Param(const char* text) : Value(text) {}
    Param(std::int64_t number) : Value(std::to_string(number)) {}
    // For a text value libpq reads up to the terminator and ignores the length, so bytes that may
    // hold zeros must be marked binary.
    static Param Bytes(const std::string& bytes) {
        Param p(bytes);
        p.Binary = true;
        return p;
    }
};

class Connection {
public:
    explicit Connection(const std::string& url) : m_conn(PQconnectdb(url.c_str())) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            // The message is copied before PQfinish frees it, and the handle is closed by hand
            // because a constructor that throws gets no destructor call.
            const std::string why = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            throw StoreError("postgresql: " + why);
        }
        // "already exists, skipping" on every start says nothing worth a line
        Exec("SET client_min_messages TO warning");
    }
    ~Connection() { PQfinish(m_conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Reads libpq's own last known state and sends nothing, so a dropped connection shows only
    // after a call on it has failed.
    bool Healthy() const { return PQstatus(m_conn) == CONNECTION_OK; }

    // binaryRows: every column comes back as bytes (for a recording)
    Result Query(const char* sql, const std::vector<Param>& params = {}, bool binaryRows = false) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            // Only a pointer into params is kept, so those strings must stay put until
            // PQexecParams returns.
            values.push_back(p.Value.data());
            lengths.push_back(static_cast<int>(p.Value.size()));
            formats.push_back(p.Binary ? 1 : 0);
        }
        // The null parameter types leave the server to infer each from where its $n stands. The
        // result is owned at once, so the throw below still frees it.
        Result result(PQexecParams(m_conn,
                                   sql,
                                   static_cast<int>(params.size()),
                                   nullptr,
                                   values.data(),
                                   lengths.data(),
                                   formats.data(),
                                   binaryRows ? 1 : 0));
        const ExecStatusType status = PQresultStatus(result.Raw());
        // An INSERT or UPDATE answers COMMAND_OK; a SELECT or a statement with RETURNING answers
        // TUPLES_OK, even with no rows. A null result reads as a fatal error and throws too.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("postgresql: ") + PQerrorMessage(m_conn));
        return result;
    }
    void Exec(const char* sql) {
        // PQexec runs several statements from one string, which kSchema needs; PQexecParams takes
        // just one.
        Result r(PQexec(m_conn, sql));
        const ExecStatusType status = PQresultStatus(r.Raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("postgresql: ") + PQerrorMessage(m_conn));
    }

private:
    PGconn* m_conn;
};

// A transaction on one connection: rolled back unless committed.
class Transaction {
public:
    // Declare it after the Pooled it works on: destruction runs backwards, so the rollback is sent
    // before the connection is open to another thread.
    explicit Transaction(Connection& c) : m_c(&c) { c.Exec("BEGIN"); }
    ~Transaction() {
        if (!m_c) return;
        // A destructor must not throw, least of all while another exception unwinds, so a ROLLBACK
        // that fails on a lost connection is dropped.
        try {
            m_c->Exec("ROLLBACK");
        } catch (const StoreError&) {}
    }
    void Commit() {
        m_c->Exec("COMMIT");
        // Cleared only once COMMIT has succeeded; if that throws, the destructor still tries to
        // roll back.
        m_c = nullptr;
    }

private:
    Connection* m_c;
};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string url) : m_url(std::move(url)) {
        Pooled c(*this);
        // servers starting side by side: one makes the tables, the others wait for it
        Transaction t(*c);
        // IF NOT EXISTS alone does not stop two sessions creating the same table from colliding.
        // The lock belongs to the transaction, so commit and rollback both release it.
        c->Exec("SELECT pg_advisory_xact_lock(7735)");
        c->Exec(kSchema);
        t.Commit();
    }

    AddedRun AddRun(const NewRun& run) override {
        Pooled c(*this);
        Transaction t(*c);
        AddedRun added;
        // When a rival is inserting the same name, this waits for that transaction to end, so the
        // SELECT below finds a row whichever of them made it.
        c->Query("INSERT INTO players(name, key_hash, created) VALUES ($1, $2, $3) ON CONFLICT (name) DO NOTHING",
                 {run.Player, run.NewKeyHash, run.Received});
        // the row is ours now, made or found: the lock holds a rival first submission back
        const Result player = c->Query(
            "SELECT key_hash, created = $2 AND key_hash = $3 FROM players WHERE name = $1 "
            "FOR UPDATE",
            {run.Player, run.Received, run.NewKeyHash});
        // The player counts as new when the stored row carries this submission's own time and new
        // key hash. PostgreSQL writes a true boolean as "t".
        added.NewPlayer = player.Text(0, 1) == "t";
        // A known name needs the key it was registered with, and an empty KeyHash never matches.
        // Returning without Commit rolls back.
        if (!added.NewPlayer && (run.KeyHash.empty() || player.Text(0, 0) != run.KeyHash)) {
            added.Outcome = AddedRun::What::NameTaken;
            return added;
        }
        const Result inserted = c->Query(
            "INSERT INTO runs(run_hash, player, received, state, bytes, recording) "
            "VALUES ($1, $2, $3, 'queued', $4, $5) ON CONFLICT (run_hash) DO NOTHING RETURNING id",
            {run.RunHash,
             run.Player,
             run.Received,
             static_cast<std::int64_t>(run.Recording.size()),
             Param::Bytes(run.Recording)});
        // RETURNING gives one row for a new run and none when run_hash is stored already, so the
        // row count is the duplicate test.
        if (inserted.Rows() == 1) {
            added.Id = inserted.Int(0, 0);
            t.Commit();
            return added;
        }
        const Result before = c->Query("SELECT id, player FROM runs WHERE run_hash = $1", {run.RunHash});
        added.Id = before.Int(0, 0);
        added.Player = before.Text(0, 1);
        added.Outcome = added.Player == run.Player ? AddedRun::What::SentBefore : AddedRun::What::SentByAnother;
        // A newcomer who sends another player's run must not end up registered: without Commit,
        // the players row inserted above is rolled back too.
        if (added.Outcome == AddedRun::What::SentBefore)
            t.Commit();
        else
            added.NewPlayer = false;  // nothing is kept
        return added;
    }

    std::optional<ClaimedRun> ClaimRun() override {
        Pooled c(*this);
        // SKIP LOCKED lets servers claim side by side without waiting: with runs 4 and 5 queued,
        // one claimer locks 4 and a second, arriving before that commits, passes over it and takes
        // 5. Being a single statement, it commits by itself.
        const Result claim = c->Query(
            "UPDATE runs SET state = 'replaying', claimed_by = pg_backend_pid() WHERE id = (SELECT id FROM runs "
            "WHERE state = 'queued' ORDER BY id FOR UPDATE SKIP LOCKED LIMIT 1) RETURNING id, claimed_by");
        if (claim.Rows() == 0) return std::nullopt;
        ClaimedRun run{claim.Int(0, 0), claim.Int(0, 1), {}};
        // A separate query because the format covers a whole result: the ids above must be text
        // for Int to parse, while the recording must be binary to come back as raw bytes.
        const Result file = c->Query("SELECT recording FROM runs WHERE id = $1", {run.Id}, true);
        run.Recording = file.Text(0, 0);
        return run;
    }

    bool FinishRun(const ClaimedRun& claimed, const CheckedRun& verdict) override {
        Pooled c(*this);
        Transaction t(*c);
        // The claim must still stand. If the run was requeued, or claimed again from another
        // connection, no row matches and the verdict is dropped. The pid comes from claimed, so
        // this call may use a different connection from ClaimRun's; FOR UPDATE holds the row still
        // until the commit.
        const Result run = c->Query(
            "SELECT player, received FROM runs WHERE id = $1 AND state = 'replaying' AND "
            "claimed_by = $2 FOR UPDATE",
            {claimed.Id, claimed.Claim});
        if (run.Rows() == 0) return false;
        const std::string player = run.Text(0, 0), received = run.Text(0, 1);
        // Builds the stored verdict. With 5000 ticks, game 1 new and game 2 held by run 17, it
        // ends as "verified: 5000 ticks; game 2 is in the table already, from run 17; 1 game
        // ranked". A refused run keeps just its reason and enters no games.
        std::string words = verdict.Accepted ? "verified: " + std::to_string(verdict.Ticks) + " ticks" : verdict.Reason;
        if (verdict.Accepted) {
            int entered = 0;
            for (const RankedGame& g : verdict.Games) {
                const Result insert = c->Query(
                    "INSERT INTO entries(game_key, run_id, game, end_tick, frags, ticks, player, seed, received) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (game_key) DO NOTHING",
                    {g.Key,
                     claimed.Id,
                     std::int64_t{g.Number},
                     g.EndTick,
                     std::int64_t{g.Frags},
                     g.Ticks,
                     player,
                     static_cast<std::int64_t>(verdict.Seed),
                     received});
                // Zero rows changed means the game_key is taken: the first run to enter a game
                // keeps it, and this one only notes the holder.
                if (insert.Changed() == 1) {
                    ++entered;
                    continue;
                }
                const Result holder = c->Query("SELECT run_id FROM entries WHERE game_key = $1", {g.Key});
                if (holder.Rows() == 1)
                    words += "; game " + std::to_string(g.Number) + " is in the table already, from run " +
                             holder.Text(0, 0);
            }
            words += "; " + std::to_string(entered) + (entered == 1 ? " game" : " games") + " ranked";
        }
        // Same transaction as the entries, so a run is never 'accepted' with only part of its
        // games filed.
        c->Query(
            "UPDATE runs SET state = $1, verdict = $2, seed = $3, ticks = $4, replays = replays + 1, "
            "claimed_by = NULL WHERE id = $5",
            {verdict.Accepted ? "accepted" : "refused",
             words,
             static_cast<std::int64_t>(verdict.Seed),
             verdict.Ticks,
             claimed.Id});
        t.Commit();
        return true;
    }

    // A claim lives as long as the connection that took it: a server killed takes its
    // connections with it, and what they held goes back to the queue for any server.
    void RequeueAbandoned() override {
        Pooled c(*this);
        // The inner test for null matters: a single NULL in the list would keep NOT IN from being
        // true for any row. Runs claimed over a connection that a live server has lost are
        // requeued as well, and FinishRun then turns the old claim away.
        c->Query(
            "UPDATE runs SET state = 'queued', claimed_by = NULL WHERE state = 'replaying' AND claimed_by NOT IN "
            "(SELECT pid FROM pg_stat_activity WHERE pid IS NOT NULL)");
    }

    std::vector<TableRow> Table(std::optional<std::uint32_t> seed, int most) override {
        Pooled c(*this);
        const char* columns = "SELECT player, frags, ticks, run_id, game, seed, received FROM entries ";
        // The limit is $1 in both forms, so only the seed comes and goes. Equal frags and ticks
        // are settled by the earlier received, then by run and game, which keeps the order the
        // same from call to call.
        const std::string sql = std::string(columns) + (seed ? "WHERE seed = $2 " : "") +
                                "ORDER BY frags DESC, ticks DESC, received, run_id, game LIMIT $1";
        std::vector<Param> params{std::int64_t{most}};
        // Added only when the statement names $2, since the server rejects a parameter count that
        // does not match. Widening to 64 bits keeps a seed such as 4294967295 positive.
        if (seed) params.emplace_back(static_cast<std::int64_t>(*seed));
        const Result rows = c->Query(sql.c_str(), params);
        std::vector<TableRow> table;
        for (int r = 0; r < rows.Rows(); ++r)
            table.push_back({rows.Text(r, 0),
                             static_cast<std::int32_t>(rows.Int(r, 1)),
                             rows.Int(r, 2),
                             rows.Int(r, 3),
                             static_cast<int>(rows.Int(r, 4)),
                             static_cast<std::uint32_t>(rows.Int(r, 5)),
                             rows.Text(r, 6)});
        return table;
    }

    std::optional<RunInfo> Run(std::int64_t id) override {
        Pooled c(*this);
        const Result run = c->Query(
            "SELECT player, received, state, verdict, seed, ticks, bytes, replays FROM runs WHERE id = $1", {id});
        if (run.Rows() == 0) return std::nullopt;
        RunInfo info{id,
                     run.Text(0, 0),
                     run.Text(0, 1),
                     run.Text(0, 2),
                     run.Text(0, 3),
                     static_cast<std::uint32_t>(run.Int(0, 4)),
                     run.Int(0, 5),
                     run.Int(0, 6),
                     static_cast<int>(run.Int(0, 7)),
                     {}};
        // Lists just the games this run holds in the table; one that another run entered first is
        // absent here and shows only in the verdict's words.
        const Result games = c->Query(
            "SELECT game, end_tick, frags, ticks, game_key FROM entries WHERE run_id = $1 ORDER BY game", {id});
        for (int r = 0; r < games.Rows(); ++r)
            info.Games.push_back({static_cast<int>(games.Int(r, 0)),
                                  games.Int(r, 1),
                                  static_cast<std::int32_t>(games.Int(r, 2)),
                                  games.Int(r, 3),
                                  games.Text(r, 4)});
        return info;
    }

    std::optional<std::string> RunFile(std::int64_t id) override {
        Pooled c(*this);
        // Asked for in binary, or the text would be PostgreSQL's escaped form of the bytes.
        const Result file = c->Query("SELECT recording FROM runs WHERE id = $1", {id}, true);
        if (file.Rows() == 0) return std::nullopt;
        return file.Text(0, 0);
    }

private:
    // A connection for one call: libpq's connections serve one thread at a time. One lost (the
    // database restarted) is dropped, and the next call opens another.
    class Pooled {
    public:
        explicit Pooled(PostgresStore& store) : m_store(store) {
            {
                std::lock_guard lock(store.m_mutex);
                // Takes from the back until a healthy connection turns up; the broken ones met on
                // the way are closed.
                while (!store.m_free.empty() && !m_c) {
                    m_c = std::move(store.m_free.back());
                    store.m_free.pop_back();
                    if (!m_c->Healthy()) m_c.reset();
                }
            }
            // Connecting is slow, so it happens after the mutex is released and holds up no other
            // call.
            if (!m_c) m_c = std::make_unique<Connection>(store.m_url);
        }
        ~Pooled() {
            std::lock_guard lock(m_store.m_mutex);
            // m_c is never null here: if connecting threw, the constructor did not finish and this
            // destructor does not run.
            m_store.m_free.push_back(std::move(m_c));
        }
        Connection* operator->() { return m_c.get(); }
        Connection& operator*() { return *m_c; }

    private:
        PostgresStore& m_store;
        std::unique_ptr<Connection> m_c;
    };

    std::string m_url;
    std::mutex m_mutex;
    // Idle connections only; one in use belongs to its Pooled. It grows to as many as were ever in
    // use at once.
    std::vector<std::unique_ptr<Connection>> m_free;
};

}  // namespace

// The constructor connects and makes the tables, so an unreachable database throws StoreError
// here, not at the first call.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace server
