// Painting a busy screen into the 800 x 600 RGB565 back buffer: both skies, the ship, 20 enemies,
// 40 shots and 30 effects, every pattern drawn with its colour key.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sprites/patterns.hpp"
#include "sprites/image_sprite.hpp"

namespace {

using namespace bench_patterns;

// Builds a fixed scene once and times repeated DrawAll calls on it, beside a plain fill of a
// surface of the same size. The constructor draws the patterns, gives the engine its back buffer
// and then adds the sprites, which keep the addresses of the images here. The images are therefore
// declared before the engine, so they are destroyed after it, and a copied or moved scene would
// still point at the old ones.
struct BusyScreen {
    TDirectDrawSurface backBuffer{800, 600};
    StripImage sky{800, 600, 1, true};
    StripImage ship{56, 42, 1, true};
    StripImage enemy{64, 48, 1, true};
    StripImage shot{16, 16, 1, true};
    StripImage explosion{128, 128, 2, true};
    StripImage spark{32, 32, 1, true};
    TSpriteEngine engine;

    BusyScreen() {
        // One pixel in 97 is a star, as at (0, 0). Neither colour is the key, so no sky pixel is
        // skipped.
        for (int y = 0; y < 600; ++y)  // a dark sky with a star now and then
            for (int x = 0; x < 800; ++x) sky.Surface().SetPixel(x, y, (x * 31 + y * 17) % 97 == 0 ? 0xFFFFu : 0x0008u);
        Ship(ship.Surface(), 0, 56, 42);
        Ship(enemy.Surface(), 0, 64, 48);
        Shot(shot.Surface(), 0, 16, 16);
        Explosion(explosion.Surface(), 0, 128, 128, 1);
        Explosion(explosion.Surface(), 128, 128, 128, 2);
        Explosion(spark.Surface(), 0, 32, 32, 3);
        engine.SetSurface(&backBuffer);

        // One copy fills rows 250 to 599, the other rows 0 to 249.
        Add(sky, 0, 250, -2);  // the two stacked copies, mid-scroll: together they cover the screen
        Add(sky, 0, -350, -2);
        Add(ship, 372, 500, 11);
        // The remainder by 736, which is 800 - 64, keeps each enemy's full width on screen: i = 6
        // gives 822 % 736 = 86.
        for (int i = 0; i < 20; ++i) Add(enemy, (i * 137) % 736, (i * 89) % 400, 5);
        for (int i = 0; i < 40; ++i) Add(shot, (i * 53) % 784, (i * 71) % 584, i % 2 ? 10 : 3);
        // The - 20 lets some hang over the edge: the first lies at (-20, -20).
        for (int i = 0; i < 15; ++i) Add(explosion, (i * 211) % 700 - 20, (i * 157) % 500 - 20, 11, i % 2);
        for (int i = 0; i < 15; ++i) Add(spark, (i * 97) % 768, (i * 43) % 568, 12);
    }

    void Add(const StripImage& image, int x, int y, int z, int frame = 0) {
        auto* s = NewSprite<TImageSprite>(&engine);
        s->Image = &image;
        s->X = x;
        s->Y = y;
        // One pattern's width, not the strip's: 128 for the explosion, whose surface is 256 wide.
        s->Width = image.Width();
        s->Height = image.Height();
        s->FramePos = frame;
        s->ChangeZ(z);
    }
};

void BM_DrawBusyScreen(benchmark::State& state) {
    BusyScreen screen;
    for (auto _ : state) {
        screen.engine.DrawAll();
        benchmark::DoNotOptimize(screen.backBuffer.Bits());
    }
    state.counters["sprites painted"] = screen.engine.PaintCount;
}

void BM_ClearBackBuffer(benchmark::State& state) {
    TDirectDrawSurface backBuffer(800, 600);
    for (auto _ : state) {
        backBuffer.Fill(0);
        benchmark::DoNotOptimize(backBuffer.Bits());
    }
}

}  // namespace

BENCHMARK(BM_DrawBusyScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearBackBuffer)->Unit(benchmark::kMicrosecond);
