#include "tools/sim/replay_run.hpp"

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "game/form.hpp"
#include "rules/random.hpp"
#include "session/replay_file.hpp"
#include "rules/state.hpp"
#include "session/trace_digest.hpp"
#include "tools/sim/sim_platform.hpp"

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
        // the game's own start-up order: the state at its starting values (as in a fresh process),
        // the seed, the form with its sprites, the display's set-up
        Game = {};
        RandSeed = replay.Seed;
        SimPlatform platform(false);
        TForm1 form(platform.MakeFormPlatform());
        platform.Show();
        (void)platform.TakeSoundCalls();  // the music's start belongs to no tick
        TraceDigest digest;
        for (ReplayCursor cursor(replay); !cursor.Done();) {
            cursor.Advance();
            if (cursor.NewGameBefore()) form.NewGame();
            platform.SetStates(cursor.States());
            form.DXTimer1Timer(cursor.Lag());
            const std::vector<SoundCall> calls = platform.TakeSoundCalls();
            if (const Replay::Digest* recorded = cursor.DigestAfter()) {
                const std::uint64_t replayed =
                    digest.Of(cursor.Tick(), form.DXSpriteEngine1.Engine(), form.DXImageList1.Items, calls);
                if (replayed != recorded->Value) {
                    err << "talverines-sim: " << path << ": tick " << cursor.Tick()
                        << ": the state digest differs: recorded " << Hex(recorded->Value) << ", replayed "
                        << Hex(replayed) << "\n";
                    return kDivergedExit;
                }
            }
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
