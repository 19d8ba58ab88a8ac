/*
 * Replays a recording through a headless session and turns the outcome into a Verdict, a message
 * and an exit status. VerifyAndSay takes the whole path: VerifyRecording plays the session out,
 * VerdictOf reads what it came to, and SayVerdict words it. The last two also work alone on a
 * session played elsewhere. The final frags come from the global Game, so they are read while the
 * headless game still exists.
 */
#include "session/verify.hpp"

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <optional>
#include <ostream>

#include "rules/state.hpp"
#include "session/headless_game.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"
#include "session/version.hpp"

namespace {
std::string Hex(std::uint64_t value) {
    // Sixteen hex digits, zero-padded, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}
}  // namespace

Verdict VerdictOf(const PlaySession& session, const Replay& replay) {
    Verdict verdict;
    // A mismatch is looked for first, so a cut-short recording that also diverged is reported as
    // diverged.
    if (const std::optional<DigestMismatch>& mismatch = session.Mismatch()) {
        // a recording of another version that parts from this one shows a changed rule, not a damaged file
        verdict.What = replay.Program != ProgramName() ? Verdict::Outcome::OtherVersion : Verdict::Outcome::Diverged;
        verdict.Tick = mismatch->Tick;
        verdict.Recorded = mismatch->Recorded;
        verdict.Replayed = mismatch->Replayed;
        verdict.RecordedBy = replay.Program;
        return verdict;
    }
    verdict.Tick = replay.Ticks;
    // A replay stopped before the recording ran out stays Verified even if the file is cut short,
    // since its end was not reached.
    if (replay.CutShort && session.PlaybackDone()) verdict.What = Verdict::Outcome::CutShort;
    return verdict;
}

Verdict VerifyRecording(const Replay& replay, std::int32_t* fragsAtEnd,
                        const std::function<void(std::int64_t tick)>& afterTick, std::vector<PlayedGame>* games) {
    HeadlessGame game(replay.Seed);
    // Declared after game, so it is destroyed first, while the parts it was built from still
    // exist.
    PlaySession session(game.Form(), game.Recording(), game.Playing(replay));
    if (games) {
        games->clear();
        session.OnShipGone([&session, games](const GameEnd& end) {
            games->push_back({session.Ticks(), end.Frags, end.Ticks, true});
        });
    }
    session.PlayOut(PlaySession::kLagBeforeFirstTick, afterTick);  // every tick's lag comes from the recording
    if (fragsAtEnd) *fragsAtEnd = Game.Frags;  // before the headless game gives the state its starting values
    // The callback lists only games whose ship went, so one still going is added here; a run of no
    // ticks lists no game.
    if (games && session.GameInProgress() && session.Ticks() > 0)
        games->push_back({session.Ticks(), Game.Frags, session.GameSoFar().Ticks, false});
    return VerdictOf(session, replay);
}

// Whole seconds, rounded down: 4500 ticks give 75 seconds, shown as 1:15. Minutes do not roll over
// into hours, so 216000 ticks show as 60:00.
std::string PlayedGameLine(std::size_t n, const PlayedGame& game) {
    constexpr std::int64_t kTicksPerSecond = 60;
    const std::int64_t seconds = game.Ticks / kTicksPerSecond;
    char clock[32];
    std::snprintf(
        clock, sizeof clock, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return "game " + std::to_string(n) + ": " + std::to_string(game.Frags) + " frags, " + std::to_string(game.Ticks) +
           " ticks (" + clock + "), " + (game.ShipGone ? "ended at tick " : "going on at the end, tick ") +
           std::to_string(game.EndTick);
}

int SayVerdict(const Verdict& verdict, Voice voice, const std::string& file, std::ostream& out, std::ostream& err) {
    const char* const who = voice == Voice::Simulator ? "talverines-sim: " : "talverines: ";
    switch (verdict.What) {
        case Verdict::Outcome::OtherVersion:
            err << who << Printable(file) << ": recorded by " << Printable(verdict.RecordedBy) << ", replayed by "
                << ProgramName() << ": the games part at tick " << verdict.Tick << "\n";
            return kOtherVersionDiverges;
        case Verdict::Outcome::Diverged:
            err << who << Printable(file)
                << (voice == Voice::Simulator ? ": tick " : ": the game went its own way at tick ") << verdict.Tick
                << ": the state digest differs: recorded " << Hex(verdict.Recorded) << ", replayed "
                << Hex(verdict.Replayed) << "\n";
            return kDiverges;
        case Verdict::Outcome::CutShort:
            out << "verified " << verdict.Tick << " ticks of a recording cut short\n";
            // Both verified outcomes leave the switch rather than return, so they share the output
            // check below.
            break;
        case Verdict::Outcome::Verified:
            if (voice == Voice::Simulator) out << "replay verified: " << verdict.Tick << " ticks\n";
            break;
    }
    // Flushing brings out a write error that buffering would hide, so a lost verdict does not exit
    // as success.
    if (voice == Voice::Simulator && !out.flush()) {
        err << who << "standard output: the verdict could not be written\n";
        return kFailed;
    }
    return kVerified;
}

int VerifyAndSay(const Replay& replay, const std::string& file, std::ostream& out, std::ostream& err,
                 std::int32_t* fragsAtEnd, std::vector<PlayedGame>* games) {
    Verdict verdict;
    try {
        // If this throws before the replay has played out, fragsAtEnd keeps the caller's value,
        // while games may already hold some entries.
        verdict = VerifyRecording(replay, fragsAtEnd, {}, games);
    } catch (const std::exception& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kFailed;
    }
    return SayVerdict(verdict, Voice::Simulator, file, out, err);
}
