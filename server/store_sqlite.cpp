/*
 * Keeps the same players, runs and ranked games in one SQLite file, for a single server process
 * that holds its data folder by a file lock. Calls borrow a pooled connection, and those that
 * write in several steps do so under an immediate transaction. Runs go from 'queued' through
 * 'replaying' to 'accepted' or 'refused' by way of AddRun, ClaimRun and FinishRun. Since no other
 * process shares the folder, claims carry no owner, and runs left 'replaying' are requeued once,
 * when the store opens.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

#include "server/store.hpp"

namespace server {
namespace {

constexpr const char* kDatabaseFileName = "talverines.sqlite";
constexpr int kBusyWaitMs = 10'000;  // a writer waits this long for another's transaction

// AUTOINCREMENT keeps an id from being handed out twice, even after its row is deleted. The unique
// run_hash and game_key bar duplicates, and the two ranking indexes follow the ORDER BY in Table.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY AUTOINCREMENT, run_hash TEXT NOT NULL UNIQUE,
  player TEXT NOT NULL REFERENCES players(name), received TEXT NOT NULL, state TEXT NOT NULL,
  verdict TEXT NOT NULL DEFAULT '', seed INTEGER NOT NULL DEFAULT 0, ticks INTEGER NOT NULL DEFAULT 0,
  bytes INTEGER NOT NULL, replays INTEGER NOT NULL DEFAULT 0, recording BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS runs_queue ON runs(state, id);
CREATE TABLE IF NOT EXISTS entries(game_key TEXT PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id),
  game INTEGER NOT NULL, end_tick INTEGER NOT NULL, frags INTEGER NOT NULL, ticks INTEGER NOT NULL,
  player TEXT NOT NULL, seed INTEGER NOT NULL, received TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS entries_rank ON entries(frags DESC, ticks DESC, received, run_id, game);
CREATE INDEX IF NOT EXISTS entries_day ON entries(seed, frags DESC, ticks DESC, received, run_id, game);
CREATE INDEX IF NOT EXISTS entries_run ON entries(run_id);
)";

struct Connection {
    sqlite3* Db = nullptr;
    // A failed open can leave a handle that still needs closing, and closing a null one does
    // nothing, so this fits every state Db can be in.
    ~Connection() { sqlite3_close_v2(Db); }
};

// One prepared statement, its values bound by position from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        // Compiles only the first statement in the text; longer scripts go through Exec. On
        // failure m_stmt stays null, so the throw leaves nothing to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& Bind(int i, std::int64_t value) {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    Statement& Bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary string may be bound and
        // gone before Step.
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, const std::string& bytes) {
        sqlite3_bind_blob64(m_stmt, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        // A statement without RETURNING does all its work in one Step and gives false. One that
        // returns rows stays open until a Step gives false or it is finalized.
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    std::int64_t Int(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column) {
        // Serves TEXT and BLOB columns alike. SQLite gives a null pointer for NULL and for an
        // empty blob, and both become an empty string. Valid only after Step gave true, as the
        // next Step drops the row.
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }

private:
    // The message belongs to the connection and is replaced by later calls on it, so it is read
    // right after the failure.
    [[noreturn]] void Fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(m_db)); }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before it is freed, since the exception needs the words after SQLite's buffer is
        // gone.
        const std::string what = message ? message : "failed";
        sqlite3_free(message);
        throw StoreError(std::string("sqlite: ") + what);
    }
}

// BEGIN IMMEDIATE takes the write lock at once, so two writers never both read and then collide.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) { Exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is ignored because a destructor has no one to tell; SQLite may already have
        // rolled back by itself after some errors.
        if (m_db) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        // If this throws, m_db is still set and the destructor rolls back.
        Exec(m_db, "COMMIT");
        m_db = nullptr;
    }

private:
    sqlite3* m_db;
};

// In each method the Pooled comes first, then the Transaction, then the statements. Destruction
// runs the other way, so statements are finalized and the transaction ended before the connection
// returns to the pool.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::filesystem::path& dataFolder) : m_path(dataFolder / kDatabaseFileName) {
        const std::filesystem::path lock = dataFolder / "server.lock";
        // The file only carries the lock. O_CLOEXEC keeps a program started from this process from
        // inheriting the descriptor, and with it the lock.
        m_lock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_lock < 0) throw StoreError(lock.string() + ": cannot be opened");
        // LOCK_NB fails at once instead of waiting for the other server to stop. The kernel drops
        // the lock when its holder dies, so a leftover server.lock blocks nobody.
        if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
            throw StoreError(dataFolder.string() + ": another server keeps its runs there");
        Pooled c(*this);
        // WAL lets reads go on while a write is under way. The mode is stored in the database
        // file, so setting it here covers the connections opened later.
        Exec(c->Db, "PRAGMA journal_mode=WAL");
        Exec(c->Db, kSchema);
        // one process holds the folder: whatever it finds replaying was left by one killed before
        Exec(c->Db, "UPDATE runs SET state = 'queued' WHERE state = 'replaying'");
    }
    ~SqliteStore() override {
        // The idle connections close first, so the database is shut before the lock lets another
        // server in.
        m_free.clear();
        ::close(m_lock);
    }

    AddedRun AddRun(const NewRun& run) override {
        Pooled c(*this);
        // The write lock is held from here on, so nothing can slip in between the lookups below
        // and the inserts that depend on them; that is why no ON CONFLICT is needed.
        Transaction t(c->Db);
        AddedRun added;
        {
            Statement player(c->Db, "SELECT key_hash FROM players WHERE name = ?");
            player.Bind(1, run.Player);
            if (player.Step()) {
                // A known name must come with the key hash stored for it, and an empty one is
                // refused. Leaving without Commit rolls back.
                if (run.KeyHash.empty() || player.Text(0) != run.KeyHash) {
                    added.Outcome = AddedRun::What::NameTaken;
                    return added;
                }
            } else {
                Statement insert(c->Db, "INSERT INTO players(name, key_hash, created) VALUES (?, ?, ?)");
                // Registers the player before the run, because runs.player refers to this row and
                // foreign keys are enforced.
                insert.Bind(1, run.Player).Bind(2, run.NewKeyHash).Bind(3, run.Received).Step();
                added.NewPlayer = true;
            }
        }
        Statement before(c->Db, "SELECT id, player FROM runs WHERE run_hash = ?");
        before.Bind(1, run.RunHash);
        if (before.Step()) {
            added.Id = before.Int(0);
            added.Player = before.Text(1);
            added.Outcome = added.Player == run.Player ? AddedRun::What::SentBefore : AddedRun::What::SentByAnother;
            // Another player's run undoes the whole call, along with a players row inserted just
            // above. A repeat by the same player commits and reports the id it had before.
            if (added.Outcome == AddedRun::What::SentByAnother)
                added.NewPlayer = false;  // nothing is kept
            else
                t.Commit();
            return added;
        }
        Statement insert(c->Db,
                         "INSERT INTO runs(run_hash, player, received, state, bytes, recording) "
                         "VALUES (?, ?, ?, 'queued', ?, ?) RETURNING id");
        insert.Bind(1, run.RunHash).Bind(2, run.Player).Bind(3, run.Received);
        insert.Bind(4, static_cast<std::int64_t>(run.Recording.size())).BindBlob(5, run.Recording);
        insert.Step();
        added.Id = insert.Int(0);
        // Runs the INSERT to its end after its one RETURNING row. SQLite refuses to COMMIT while a
        // writing statement is still open.
        insert.Step();
        t.Commit();
        return added;
    }

    std::optional<ClaimedRun> ClaimRun() override {
        Pooled c(*this);
        // Finding the oldest queued run and marking it are one statement, so two threads cannot
        // claim the same run. The recording comes back with it, sparing a second query.
        Statement claim(c->Db,
                        "UPDATE runs SET state = 'replaying' WHERE id = (SELECT id FROM runs WHERE state = 'queued' "
                        "ORDER BY id LIMIT 1) RETURNING id, recording");
        if (!claim.Step()) return std::nullopt;
        // The claim number is a fixed 0, which FinishRun here does not look at.
        ClaimedRun run{claim.Int(0), 0, claim.Text(1)};
        // Takes the statement to its end, where its own transaction commits; a failure there
        // throws before the run is handed out.
        claim.Step();
        return run;
    }

    bool FinishRun(const ClaimedRun& claimed, const CheckedRun& verdict) override {
        const std::int64_t id = claimed.Id;
        Pooled c(*this);
        Transaction t(c->Db);
        std::string player, received;
        {
            Statement run(c->Db, "SELECT player, received FROM runs WHERE id = ? AND state = 'replaying'");
            run.Bind(1, id);
            // False when the id is unknown or the run is no longer 'replaying', so a second
            // verdict for the same run changes nothing.
            if (!run.Step()) return false;
            player = run.Text(0);
            received = run.Text(1);
        }
        // Grows as the games are filed: 300 ticks and two new games give "verified: 300 ticks; 2
        // games ranked", while an accepted run with none entered ends in "0 games ranked".
        std::string words = verdict.Accepted ? "verified: " + std::to_string(verdict.Ticks) + " ticks" : verdict.Reason;
        if (verdict.Accepted) {
            int entered = 0;
            for (const RankedGame& g : verdict.Games) {
                Statement insert(c->Db,
                                 "INSERT INTO entries(game_key, run_id, game, end_tick, frags, ticks, player, seed, "
                                 "received) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(game_key) DO NOTHING");
                insert.Bind(1, g.Key).Bind(2, id).Bind(3, g.Number).Bind(4, g.EndTick).Bind(5, g.Frags);
                insert.Bind(6, g.Ticks)
                    .Bind(7, player)
                    .Bind(8, static_cast<std::int64_t>(verdict.Seed))
                    .Bind(9, received);
                insert.Step();
                // Counts the rows of the INSERT just finished on this connection, which no other
                // thread is using: 1 if the game was stored, 0 if its key was taken.
                if (sqlite3_changes(c->Db) == 1) {
                    ++entered;
                    continue;
                }
                Statement holder(c->Db, "SELECT run_id FROM entries WHERE game_key = ?");
                holder.Bind(1, g.Key);
                // The holder can be this very run, if the verdict lists one key twice.
                if (holder.Step())
                    words += "; game " + std::to_string(g.Number) + " is in the table already, from run " +
                             std::to_string(holder.Int(0));
            }
            words += "; " + std::to_string(entered) + (entered == 1 ? " game" : " games") + " ranked";
        }
        Statement done(c->Db,
                       "UPDATE runs SET state = ?, verdict = ?, seed = ?, ticks = ?, replays = replays + 1 "
                       "WHERE id = ? AND state = 'replaying'");
        done.Bind(1, std::string(verdict.Accepted ? "accepted" : "refused")).Bind(2, words);
        done.Bind(3, static_cast<std::int64_t>(verdict.Seed)).Bind(4, verdict.Ticks).Bind(5, id).Step();
        // Entries, verdict and state become visible together; an exception anywhere above leaves
        // the run 'replaying' with no games filed.
        t.Commit();
        return true;
    }

    // Done as the store opens: no other server shares the folder.
    void RequeueAbandoned() override {}

    std::vector<TableRow> Table(std::optional<std::uint32_t> seed, int most) override {
        Pooled c(*this);
        Statement rows(c->Db,
                       seed ? "SELECT player, frags, ticks, run_id, game, seed, received FROM entries "
                              "WHERE seed = ? ORDER BY frags DESC, ticks DESC, received, run_id, game LIMIT ?"
                            : "SELECT player, frags, ticks, run_id, game, seed, received FROM entries "
                              "ORDER BY frags DESC, ticks DESC, received, run_id, game LIMIT ?");
        // Parameters count from the left, so the limit is number 2 after a seed and number 1
        // without one.
        int i = 1;
        if (seed) rows.Bind(i++, static_cast<std::int64_t>(*seed));
        rows.Bind(i, most);
        std::vector<TableRow> table;
        while (rows.Step())
            table.push_back({rows.Text(0),
                             static_cast<std::int32_t>(rows.Int(1)),
                             rows.Int(2),
                             rows.Int(3),
                             static_cast<int>(rows.Int(4)),
                             static_cast<std::uint32_t>(rows.Int(5)),
                             rows.Text(6)});
        return table;
    }

    std::optional<RunInfo> Run(std::int64_t id) override {
        Pooled c(*this);
        Statement run(c->Db,
                      "SELECT player, received, state, verdict, seed, ticks, bytes, replays FROM runs WHERE id = ?");
        run.Bind(1, id);
        // An unknown id gives no value, while a known run without ranked games gives a RunInfo
        // whose Games is empty.
        if (!run.Step()) return std::nullopt;
        RunInfo info{id,
                     run.Text(0),
                     run.Text(1),
                     run.Text(2),
                     run.Text(3),
                     static_cast<std::uint32_t>(run.Int(4)),
                     run.Int(5),
                     run.Int(6),
                     static_cast<int>(run.Int(7)),
                     {}};
        Statement games(c->Db,
                        "SELECT game, end_tick, frags, ticks, game_key FROM entries WHERE run_id = ? ORDER BY game");
        games.Bind(1, id);
        while (games.Step())
            info.Games.push_back({static_cast<int>(games.Int(0)),
                                  games.Int(1),
                                  static_cast<std::int32_t>(games.Int(2)),
                                  games.Int(3),
                                  games.Text(4)});
        return info;
    }

    std::optional<std::string> RunFile(std::int64_t id) override {
        Pooled c(*this);
        Statement run(c->Db, "SELECT recording FROM runs WHERE id = ?");
        run.Bind(1, id);
        if (!run.Step()) return std::nullopt;
        // Text copies the blob by its size, so zero bytes inside the recording survive.
        return run.Text(0);
    }

private:
    // A connection for one call, back to the pool after it: a connection is used by one thread at a time.
    class Pooled {
    public:
        explicit Pooled(SqliteStore& store) : m_store(store) {
            {
                std::lock_guard lock(store.m_mutex);
                // Taken without a health check, unlike a network connection: the database is a
                // local file, so there is no server to lose.
                if (!store.m_free.empty()) {
                    m_c = std::move(store.m_free.back());
                    store.m_free.pop_back();
                    return;
                }
            }
            // Reached only with the pool empty and the mutex released, so opening the file does
            // not hold up other calls.
            m_c = std::make_unique<Connection>();
            // NOMUTEX drops SQLite's own locking on the connection, which makes the pool's rule of
            // one thread at a time a requirement. m_c already owns the handle, so a failed open is
            // still closed after its message is read.
            if (sqlite3_open_v2(store.m_path.c_str(),
                                &m_c->Db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                throw StoreError(store.m_path.string() + ": " + sqlite3_errmsg(m_c->Db));
            sqlite3_busy_timeout(m_c->Db, kBusyWaitMs);
            // the row is on the disk before the answer says it was taken
            Exec(m_c->Db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
        }
        ~Pooled() {
            std::lock_guard lock(m_store.m_mutex);
            // Connections are never closed while the store lives, so the pool settles at the
            // largest number of calls that ran at once.
            m_store.m_free.push_back(std::move(m_c));
        }
        Connection* operator->() { return m_c.get(); }

    private:
        SqliteStore& m_store;
        std::unique_ptr<Connection> m_c;
    };

    std::filesystem::path m_path;
    // Kept open for the store's whole life, because closing the descriptor gives up the folder.
    int m_lock = -1;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_free;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& dataFolder) {
    return std::make_unique<SqliteStore>(dataFolder);
}

}  // namespace server
