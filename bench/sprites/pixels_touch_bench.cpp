// The pixel test with opacity masks against the plain pixel-by-pixel reading, on the same pairs:
// two 128 x 128 explosion frames, and the 56 x 42 ship against a 16 x 16 shot, each over a grid
// of offsets at which the rectangles overlap (hits and near misses alike).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/sprites/patterns.hpp"
#include "sprites/image_sprite.hpp"

namespace {

using namespace bench_patterns;

struct Pair {
    std::unique_ptr<TDirectDrawSurface> a, b;
    TRect rectA, rectB;
    std::vector<std::pair<int, int>> offsets;  // where B's top-left lies relative to A's
};

std::unique_ptr<TDirectDrawSurface> Copy(const TDirectDrawSurface& from, bool mask) {
    auto to = std::make_unique<TDirectDrawSurface>(from.Width(), from.Height());
    to->Draw(0, 0, from, {0, 0, from.Width(), from.Height()}, false);
    to->SetColorKey(from.ColorKey());
    if (mask) to->PrepareOpacityMask();
    return to;
}

Pair MakePair(bool explosions, bool mask) {
    Pair p;
    TDirectDrawSurface a(explosions ? 128 * 2 : 56, explosions ? 128 : 42);
    TDirectDrawSurface b(explosions ? 128 * 2 : 16, explosions ? 128 : 16);
    a.SetColorKey(kKey);
    b.SetColorKey(kKey);
    if (explosions) {
        Explosion(a, 0, 128, 128, 1);
        Explosion(a, 128, 128, 128, 2);
        Explosion(b, 0, 128, 128, 3);
        Explosion(b, 128, 128, 128, 4);
        p.rectA = {128, 0, 256, 128};  // the second frame of each, as a sprite mid-animation shows
        p.rectB = {128, 0, 256, 128};
    } else {
        Ship(a, 0, 56, 42);
        Shot(b, 0, 16, 16);
        p.rectA = {0, 0, 56, 42};
        p.rectB = {0, 0, 16, 16};
    }
    p.a = Copy(a, mask);
    p.b = Copy(b, mask);
    const int wa = p.rectA.Right - p.rectA.Left, ha = p.rectA.Bottom - p.rectA.Top;
    const int wb = p.rectB.Right - p.rectB.Left, hb = p.rectB.Bottom - p.rectB.Top;
    const int step = explosions ? 8 : 2;
    for (int dy = -hb + 1; dy < ha; dy += step)
        for (int dx = -wb + 1; dx < wa; dx += step) p.offsets.emplace_back(dx, dy);
    return p;
}

void Run(benchmark::State& state, bool explosions, bool mask) {
    const Pair p = MakePair(explosions, mask);
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& [dx, dy] : p.offsets) {
            const bool hit = PixelsTouch(p.a.get(), p.rectA, 100, 100, p.b.get(), p.rectB, 100 + dx, 100 + dy);
            hits += hit;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.offsets.size()));
    state.counters["hit share"] = static_cast<double>(hits) /
                                  static_cast<double>(state.iterations() * static_cast<std::int64_t>(p.offsets.size()));
}

void BM_ExplosionsPlain(benchmark::State& s) { Run(s, true, false); }
void BM_ExplosionsMasked(benchmark::State& s) { Run(s, true, true); }
void BM_ShipShotPlain(benchmark::State& s) { Run(s, false, false); }
void BM_ShipShotMasked(benchmark::State& s) { Run(s, false, true); }

}  // namespace

BENCHMARK(BM_ExplosionsPlain);
BENCHMARK(BM_ExplosionsMasked);
BENCHMARK(BM_ShipShotPlain);
BENCHMARK(BM_ShipShotMasked);
