// A recording re-verified off the frame loop: the game starts itself again (/proc/self/exe) with
// the hidden option --verify-run, which replays the file headless with the same verifier as
// talverines-sim --replay and says how it went by its exit status alone. The game polls.
//
// A check that is to admit a game to the hall of fame does so itself, once the run verifies, and
// runs in a session of its own: the player may quit at once, and the check finishes without the
// game (a closed terminal or a Ctrl+C after the game has gone does not reach it).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "session/verify.hpp"

struct Replay;
struct HallEntry;

inline constexpr const char* kVerifyRunOption = "--verify-run";
inline constexpr const char* kVerifyEntryOption = "--verify-entry";
inline constexpr const char* kThisProgram = "/proc/self/exe";
// talverines --verify-run FILE BYTES END-TICK FRAGS GAME-TICKS [DATE NAME]: the first BYTES of
// FILE (0: all of it, replayed to END-TICK) hold a game that ended at END-TICK with FRAGS after
// GAME-TICKS of its own; verifies the recording and those figures, and exits with an ExitStatus.
// With DATE and NAME, FILE is DATA/runs/RUN.rec, and a game that verifies is admitted to DATA's
// hall of fame as NAME's, played at DATE by this version.
int VerifyRunCommand(int argc, char** argv);
// talverines --verify-entry DATA LINE: LINE is an entry of DATA's hall of fame, as the table holds
// it; checks its seal against its run in DATA/runs/ and replays the run to its figures, and exits
// with a VerifyStatus (kBroken for a seal that does not hold).
int VerifyEntryCommand(int argc, char** argv);

// Starts program (this game) with args after its name, its signals as a fresh process has them
// (SDL's ignored ones back to default) and none of this process's files past the standard three.
// Quiet: its standard streams go to /dev/null. OwnSession: it outlives this game's terminal.
// Returns its pid, or -1 when it could not be started.
struct Started {
    bool Quiet = false;
    bool OwnSession = false;
    int Output = -1;  // quiet but for its standard output, which goes here
};
pid_t StartGame(const std::string& program, const std::vector<std::string>& args, Started how);

class RunCheck {
public:
    // Only checks: --scores waits for it.
    RunCheck(const std::string& file, std::uintmax_t bytes, std::int64_t endTick, std::int32_t frags,
             std::int64_t gameTicks, const std::string& program = kThisProgram);
    // Checks entry's run, the first bytes of dataFolder/runs/<RunFile> (0: all of it), and admits
    // the entry itself when it verifies: it may be left to finish alone (Detach).
    RunCheck(const std::filesystem::path& dataFolder, std::uintmax_t bytes, const HallEntry& entry,
             const std::string& program = kThisProgram);
    // Checks an entry already in dataFolder's table (--verify-entry); only checks.
    struct ExistingEntry {};
    RunCheck(ExistingEntry, const std::filesystem::path& dataFolder, const HallEntry& entry,
             const std::string& program = kThisProgram);
    RunCheck(RunCheck&& other) noexcept;
    RunCheck& operator=(RunCheck&&) = delete;
    RunCheck(const RunCheck&) = delete;
    ~RunCheck();  // waits for a check still running, unless it was detached

    std::optional<int> Poll();  // its ExitStatus once it has ended; never blocks
    int Wait();
    // The key of the game an ExistingEntry check verified (GameKey), as it said it, once it has ended.
    const std::string& Game() const { return m_game; }
    // The check goes on without us and is no longer waited for (nor reaped: once this process
    // ends, the system's init collects it).
    void Detach();
    void Stop();  // ends a check no one needs any more, and reaps it

private:
    void Spawn(const std::string& program, const char* option, const std::vector<std::string>& args, bool ownSession,
               bool keyWanted = false);
    void Ended(int waitStatus);
    void ReadOutput();

    pid_t m_pid = -1;
    std::optional<int> m_status;
    int m_output = -1;  // the reading end of the check's standard output
    std::string m_said;
    std::string m_game;
};

// While a check that admits a game runs, it holds a shared lock on this file in the data folder:
// --scores can tell that a game just played is still to come.
inline constexpr const char* kChecksLockName = "checks.lock";
bool ChecksRunning(const std::filesystem::path& dataFolder);
