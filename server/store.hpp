// Where the server keeps its players, runs and table: SQLite in the data folder (one file, WAL) or
// a PostgreSQL database several servers share. Every statement is prepared, values bound apart.
// A run moves queued → replaying → done; its verdict and its games enter in one transaction with
// that last move, so a replay counts once however often a server is killed midway.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/replay_check.hpp"

namespace server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewRun {
    std::string Player;
    std::string KeyHash;     // of the key sent with it, empty when none was
    std::string NewKeyHash;  // the key's hash to keep should the name be new
    std::string RunHash;     // what tells the same run sent again
    std::string Received;    // UTC
    std::string Recording;
};

struct AddedRun {
    enum class What { Queued, SentBefore, SentByAnother, NameTaken } Outcome = What::Queued;
    std::int64_t Id = 0;     // the new run's, or the one sent before
    std::string Player;      // who sent it first, for SentByAnother
    bool NewPlayer = false;  // the name was first used now: its key goes back
};

struct TableRow {
    std::string Player;
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;
    std::int64_t Run = 0;
    int Game = 0;
    std::uint32_t Seed = 0;
    std::string Received;
};

struct RunInfo {
    std::int64_t Id = 0;
    std::string Player, Received;
    std::string State;  // queued, replaying, accepted, refused
    std::string Verdict;
    std::uint32_t Seed = 0;
    std::int64_t Ticks = 0;
    std::int64_t Bytes = 0;
    int Replays = 0;                // verdicts written: one once done
    std::vector<RankedGame> Games;  // entered in the table by this run
};

struct ClaimedRun {
    std::int64_t Id = 0;
    std::int64_t Claim = 0;  // who took it, where several servers share the queue
    std::string Recording;
};

class Store {
public:
    virtual ~Store() = default;
    // A run committed before this returns; a new name's player comes with it.
    virtual AddedRun AddRun(const NewRun& run) = 0;
    // The oldest queued run, now replaying under this server; none when the queue is empty.
    virtual std::optional<ClaimedRun> ClaimRun() = 0;
    // The run's verdict; games whose key is in the table already stay out. False when the run
    // was no longer this claim's to finish (put back in the queue meanwhile).
    virtual bool FinishRun(const ClaimedRun& run, const CheckedRun& verdict) = 0;
    // Runs claimed by servers that are gone go back to the queue.
    virtual void RequeueAbandoned() = 0;
    // Best first; seed limits it to the games played on it.
    virtual std::vector<TableRow> Table(std::optional<std::uint32_t> seed, int most) = 0;
    virtual std::optional<RunInfo> Run(std::int64_t id) = 0;
    virtual std::optional<std::string> RunFile(std::int64_t id) = 0;
};

// The data folder's talverines.sqlite, taken by this process alone (a lock beside it).
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& dataFolder);
// A PostgreSQL database by its URL (postgresql://...), shared with other servers.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace server
