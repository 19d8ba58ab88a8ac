// Runs sent to the shared hall of fame (talverines-server), only when the player asks: one at a
// time, on a thread of their own with libcurl, so no frame waits for the network. After a run is
// taken the server's verdict is asked for until it comes. The key the server hands a name the
// first time is kept beside the runs (mode 0600), sent with that name's later runs, never shown.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "program/hall_of_fame.hpp"

inline constexpr const char* kPlayerKeysFileName = "player-keys";

class OnlineRuns {
public:
    struct Status {
        enum class State { Sending, Checking, Accepted, Refused, Failed };
        State Is = State::Sending;
        std::string Text;  // what the hall's row shows, in the game's Russian (the server's why kept)
    };

    // server: the [online] server setting, not empty; keysFile: where player keys are kept.
    // pollEvery: how long between asking for a verdict still to come.
    OnlineRuns(std::string server, std::filesystem::path keysFile,
               std::chrono::milliseconds pollEvery = std::chrono::milliseconds(1000));
    ~OnlineRuns();  // a transfer under way is cut short: leaving the game waits for no server
    OnlineRuns(const OnlineRuns&) = delete;
    OnlineRuns& operator=(const OnlineRuns&) = delete;

    // Sends runFile under entry's name; a line sent already (or being sent) is not sent again.
    void Send(const HallEntry& entry, const std::filesystem::path& runFile);
    std::optional<Status> StatusOf(const HallEntry& entry) const;
    unsigned Changes() const;  // grows with every change of a status

private:
    struct Job {
        std::string Line;
        HallEntry Entry;
        std::filesystem::path RunFile;
    };
    void Work();
    void Deliver(const Job& job);
    void Set(const std::string& line, Status::State is, std::string text);
    bool Stopping() const;

    std::string m_server;
    std::filesystem::path m_keys;
    std::chrono::milliseconds m_pollEvery;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::map<std::string, Status> m_status;  // by the hall's line as written
    unsigned m_changes = 0;
    bool m_stop = false;
    std::thread m_worker;
};

// The player key kept for name on server, or empty; the file holds "server<TAB>name<TAB>key" lines.
std::string KeptPlayerKey(const std::filesystem::path& keysFile, const std::string& server, const std::string& name);
// Adds a key to the file, written whole through a rename, readable by its owner alone. Throws
// KeepError naming what could not be written.
void KeepPlayerKey(const std::filesystem::path& keysFile, const std::string& server, const std::string& name,
                   const std::string& key);
