// One ready frame tick of the whole game, heads-up display included, on a display that presents
// nothing (so no wait for the refresh): the work a tick must fit into one 16.7 ms refresh.
#include <benchmark/benchmark.h>

#include "game/form.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "platform/headless_display.hpp"
#include "platform/sdl_text_canvas.hpp"

namespace {

void BM_ReadyTick(benchmark::State& state) {
    Game = {};
    RandSeed = 12345;
    FormPlatform p;
    auto display = std::make_unique<platform::HeadlessDisplay>(
        [](TDirectDrawSurface& buffer) { return platform::MakeTtfCanvas(buffer); });  // real text, as on screen
    platform::HeadlessDisplay* shown = display.get();
    p.Display = std::move(display);
    TForm1 form(std::move(p));
    shown->Initialize();
    for (int i = 0; i < 120; ++i) form.DXTimer1Timer(16);  // two seconds in: enemies about, fonts cached
    for (auto _ : state) {
        form.DXTimer1Timer(16);
    }
    state.counters["sprites"] = form.DXSpriteEngine1.Engine().SpriteCount;
    Game = {};
}
BENCHMARK(BM_ReadyTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
