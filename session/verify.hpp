// A recording checked tick by tick: replayed headless by the simulator and by the game's own
// --verify-run, or played in the window by --replay. One verdict, worded in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct Replay;
class PlaySession;

// How the game and the simulator exit; a check of a kept run speaks through this status alone.
enum ExitStatus : int {
    kVerified = 0,
    kDiverges = 1,              // the replay's digests part from the recording's
    kFailed = 1,                // nothing diverged, but the game could not start, or a recording, a verdict, a
                                // trace or --help could not be written whole, or a check was killed
    kUnreadable = 2,            // a recording that cannot be read
    kBadCommandLine = 2,        // nothing has run
    kOtherVersionDiverges = 3,  // a recording of another version parts from this one: a changed rule
    kNotKept = 4,               // the run verified but the hall of fame could not be written
    kBroken = 5,                // a hall-of-fame entry that does not match its run: edited, copied or unsealed
    kNotStarted = 127           // a check that could not be started
};

struct Verdict {
    enum class Outcome {
        Verified,      // Tick: the ticks played
        CutShort,      // a file without its end line, verified up to its last digest, Tick
        Diverged,      // the digests differ first at Tick: Recorded, Replayed
        OtherVersion,  // recorded by RecordedBy, another version, which parts from this one at Tick
    };
    Outcome What = Outcome::Verified;
    std::int64_t Tick = 0;
    std::uint64_t Recorded = 0;
    std::uint64_t Replayed = 0;
    std::string RecordedBy;
};

// A game of a run as the replay played it: each game but the last ends the tick its ship went
// (a new game starts only then); the last may still be going when the recording ends.
struct PlayedGame {
    std::int64_t EndTick = 0;  // of the recording
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;  // its own, from its start or its new game
    bool ShipGone = false;   // else it was going on when the recording ended
    friend bool operator==(const PlayedGame&, const PlayedGame&) = default;
};

// Replays the recording headless from its seed. Throws std::exception when the game cannot start.
// fragsAtEnd: the frags after the last tick; afterTick hears each tick's number as it is played;
// games: each game the recording holds, in order.
Verdict VerifyRecording(const Replay& replay, std::int32_t* fragsAtEnd = nullptr,
                        const std::function<void(std::int64_t tick)>& afterTick = {},
                        std::vector<PlayedGame>* games = nullptr);
// The line a verifier says of a game of a run, n from 1: "game 2: 7 frags, 1234 ticks (0:20), ended at tick 5000".
std::string PlayedGameLine(std::size_t n, const PlayedGame& game);
// What a session that played the recording in the window came to; a replay quit early is verified
// as far as it went.
Verdict VerdictOf(const PlaySession& session, const Replay& replay);

// Who says the verdict: the simulator (and the game's headless check) or the game after a replay
// in its window, which is silent when a whole recording followed.
enum class Voice { Simulator, Window };
// Says the verdict on a recording named file: on out when it verified, else on err. Returns its
// exit status; a verdict that cannot be written is no success.
int SayVerdict(const Verdict& verdict, Voice voice, const std::string& file, std::ostream& out, std::ostream& err);
// VerifyRecording, said in the simulator's voice; a game that cannot start is a divergence.
int VerifyAndSay(const Replay& replay, const std::string& file, std::ostream& out, std::ostream& err,
                 std::int32_t* fragsAtEnd = nullptr, std::vector<PlayedGame>* games = nullptr);
