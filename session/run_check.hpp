// A recording re-verified off the frame loop: the game starts itself again (/proc/self/exe) with
// the hidden option --verify-run, which replays the file headless with the same verifier as
// talverines-sim --replay and says how it went by its exit status alone. The game polls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

struct Replay;

inline constexpr const char* kVerifyRunOption = "--verify-run";
// as talverines-sim --replay exits: 3 when a recording of another version parts from this one
enum VerifyStatus : int { kVerified = 0, kDiverges = 1, kUnreadable = 2, kOtherVersionDiverges = 3, kNotStarted = 127 };

// The headless verifier (the simulator's, linked into the game): 0 when every digest matches.
int VerifyRecording(const Replay& replay, const std::string& name, std::ostream& out, std::ostream& err,
                    std::int32_t* fragsAtEnd = nullptr);  // the frags after the last tick, when verified

// talverines --verify-run FILE BYTES END-TICK FRAGS GAME-TICKS: the first BYTES of FILE (0: all of
// it, replayed to END-TICK) hold a game that ended at END-TICK with FRAGS after GAME-TICKS of its
// own; verifies the recording and those figures, and exits with a VerifyStatus.
int VerifyRunCommand(int argc, char** argv);

class RunCheck {
public:
    RunCheck(const std::string& file, std::uintmax_t bytes, std::int64_t endTick, std::int32_t frags,
             std::int64_t gameTicks);
    RunCheck(RunCheck&& other) noexcept;
    RunCheck& operator=(RunCheck&&) = delete;
    RunCheck(const RunCheck&) = delete;
    ~RunCheck();  // waits for a check still running: no process is left behind

    std::optional<int> Poll();  // its VerifyStatus once it has ended; never blocks
    int Wait();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};
