#include "tools/sim/replay_run.hpp"

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "session/headless_game.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"

namespace sim {
namespace {
constexpr int kUsageExit = 2;
constexpr int kDivergedExit = 1;

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}
}  // namespace

int RunReplay(const std::string& path, std::ostream& out, std::ostream& err) {
    Replay replay;
    try {
        replay = Replay::Load(path);
    } catch (const ReplayError& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kUsageExit;
    }
    try {
        HeadlessGame game(replay.Seed);
        PlaySession session(game.Form(), game.Recording(), game.Playing(replay));
        session.PlayOut(PlaySession::kLagBeforeFirstTick);  // every tick's lag comes from the recording
        if (const std::optional<DigestMismatch>& mismatch = session.Mismatch()) {
            err << "talverines-sim: " << Printable(path) << ": tick " << mismatch->Tick << ": the state digest differs: recorded "
                << Hex(mismatch->Recorded) << ", replayed " << Hex(mismatch->Replayed) << "\n";
            return kDivergedExit;
        }
    } catch (const std::exception& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kDivergedExit;
    }
    if (replay.CutShort)
        out << "verified " << replay.Ticks << " ticks of a recording cut short\n";
    else
        out << "replay verified: " << replay.Ticks << " ticks\n";
    // the verdict is the run's result: one that cannot be written is no success
    if (!out.flush()) {
        err << "talverines-sim: standard output: the verdict could not be written\n";
        return kDivergedExit;
    }
    return 0;
}

int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string_view file;
    std::string_view problem;
    std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--replay" && argc >= 3) {
        file = argv[2];
    } else if (first.starts_with("--replay=")) {
        file = first.substr(9);
    } else if (first == "--replay") {
        problem = "--replay needs a file name";
    } else {
        problem = "--replay FILE takes no other option";
    }
    const int used = first == "--replay" ? 3 : 2;
    if (problem.empty() && file.empty()) problem = "--replay needs a file name";
    if (problem.empty() && argc > used) problem = "--replay FILE takes no other option";
    if (!problem.empty()) {
        err << "talverines-sim: " << problem << "\nusage: talverines-sim --replay FILE\n";
        return kUsageExit;
    }
    return RunReplay(std::string(file), out, err);
}

}  // namespace sim
