// talverines-verify: the page's verifier, run in a Web Worker. The same replay and digest checks as
// talverines-sim --replay, said in the same words, with what the page shows besides: the progress,
// "progress TICK TICKS" on standard error now and then; for a run that verified, one line per game
// as talverines-sim --games says it ("game N: F frags, T ticks (M:SS), ended at tick E"); and one
// last line on standard output, "verdict STATUS OUTCOME TICK FRAGS RECORDED-BY": STATUS as the
// simulator exits; OUTCOME verified, cut-short, diverged, other-version or unreadable; TICK the
// ticks verified, or the first that differs; FRAGS at the end of the run.
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/verify.hpp"

namespace {
constexpr std::int64_t kProgressEveryTicks = 600;  // ten seconds of play

const char* OutcomeWord(Verdict::Outcome what) {
    switch (what) {
        case Verdict::Outcome::Verified: return "verified";
        case Verdict::Outcome::CutShort: return "cut-short";
        case Verdict::Outcome::Diverged: return "diverged";
        case Verdict::Outcome::OtherVersion: return "other-version";
    }
    return "diverged";
}

int Said(int status, const char* outcome, std::int64_t tick, std::int32_t frags, const std::string& recordedBy) {
    std::cout << "verdict " << status << ' ' << outcome << ' ' << tick << ' ' << frags << ' ' << Printable(recordedBy)
              << std::endl;
    return status;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "talverines-verify: usage: talverines-verify FILE\n";
        return Said(kUnreadable, "unreadable", 0, 0, "-");
    }
    const std::string file = argv[1];
    Replay replay;
    try {
        replay = Replay::Load(file);
    } catch (const ReplayError& e) {
        std::cerr << "talverines-verify: " << e.what() << "\n";
        return Said(kUnreadable, "unreadable", 0, 0, "-");
    }
    std::int32_t frags = 0;
    Verdict verdict;
    std::vector<PlayedGame> games;
    try {
        verdict = VerifyRecording(
            replay,
            &frags,
            [&replay](std::int64_t tick) {
                if (tick % kProgressEveryTicks == 0)
                    std::cerr << "progress " << tick << ' ' << replay.Ticks << std::endl;
            },
            &games);
    } catch (const std::exception& e) {
        std::cerr << "talverines-verify: " << e.what() << "\n";
        return Said(kDiverges, "diverged", 0, 0, replay.Program);
    }
    const int status = SayVerdict(verdict, Voice::Simulator, file, std::cout, std::cerr);
    if (status == kVerified)
        for (std::size_t i = 0; i < games.size(); ++i) std::cout << PlayedGameLine(i + 1, games[i]) << "\n";
    return Said(status, OutcomeWord(verdict.What), verdict.Tick, frags, replay.Program);
}
