// A submitted run replayed by the game's own verifier, in a process of its own: the server starts
// itself with --check-run, hands it the recording on standard input and reads its verdict, one
// line each, from standard output:
//   run <seed> <ticks>
//   game <n> <end tick> <frags> <ticks> <game key>     for each game that ranks
//   refused <why>
// A replay that crashes, runs out of its budget or says anything else is a refusal too, so no run
// can take the server down with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Two hours of play at 60 ticks a second: the longest run the table takes.
inline constexpr std::int64_t kMaxRunTicks = 2LL * 60 * 60 * 60;
// A two-hour recording is about 2 MB; a jittery one a little more.
inline constexpr std::size_t kMaxRunBytes = 8u << 20;
inline constexpr std::string_view kCheckRunOption = "--check-run";

struct RankedGame {
    int Number = 0;  // from 1, in the run
    std::int64_t EndTick = 0;
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;
    std::string Key;  // GameKey: what the game is, whatever run holds it
    friend bool operator==(const RankedGame&, const RankedGame&) = default;
};

struct CheckedRun {
    bool Accepted = false;
    std::string Reason;  // why not
    std::uint32_t Seed = 0;
    std::int64_t Ticks = 0;
    std::vector<RankedGame> Games;
};

// The check itself, as the child process runs it.
CheckedRun CheckRun(std::string_view recording);
std::string SayCheckedRun(const CheckedRun& run);
// The child's output read back; anything out of form is a refusal naming it.
CheckedRun ReadCheckedRun(std::string_view output);

struct ReplayBudget {
    int CpuSeconds = 120;   // the child's own limit (RLIMIT_CPU)
    int WallSeconds = 300;  // then it is killed, however busy the machine
};
// Starts program (this server) with --check-run and waits for its verdict. The caller ignores
// SIGPIPE: a child may go before it has read its run.
CheckedRun ReplayInOwnProcess(const std::string& program, std::string_view recording, const ReplayBudget& budget);

// The child's side: sets its own limits, reads standard input, says the verdict. An exit status.
int CheckRunCommand(int argc, char** argv);

}  // namespace server
