// One ready frame tick of the whole game, heads-up display included, on a display that presents
// nothing (so no wait for the refresh): the work a tick must fit into one 16.7 ms refresh.
#include <benchmark/benchmark.h>

#include "platform/sdl_text_canvas.hpp"
#include "session/headless_game.hpp"
#include "session/session.hpp"

namespace {

void BM_ReadyTick(benchmark::State& state) {
    HeadlessGame game(12345, {.Canvas = &platform::MakeTtfCanvas});  // real text, as on screen
    PlaySession session(game.Form(), game.Recording());
    for (int i = 0; i < 120; ++i) session.Idle(16);  // two seconds in: enemies about, fonts cached
    for (auto _ : state) {
        session.Idle(16);
    }
    state.counters["sprites"] = game.Form().DXSpriteEngine1.Engine().SpriteCount;
}
BENCHMARK(BM_ReadyTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
