#include "tools/sim/replay_run.hpp"

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "session/headless_game.hpp"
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
            err << "talverines-sim: " << path << ": tick " << mismatch->Tick << ": the state digest differs: recorded "
                << Hex(mismatch->Recorded) << ", replayed " << Hex(mismatch->Replayed) << "\n";
            return kDivergedExit;
        }
    } catch (const std::exception& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kDivergedExit;
    }
    out << "replay verified: " << replay.Ticks << " ticks\n";
    return 0;
}

int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    if (argc != 3 || std::string_view(argv[1]) != "--replay") {
        err << "talverines-sim: --replay FILE takes no other option\n"
               "usage: talverines-sim --replay FILE\n";
        return kUsageExit;
    }
    return RunReplay(argv[2], out, err);
}

}  // namespace sim
