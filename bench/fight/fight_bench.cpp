// One ready tick of a busy fight on the headless platform, with the heads-up display written by
// the real TTF canvas: the whole tick, the tick without painting, and its parts (the move pass,
// the hit tests alone, the paint, the HUD). Every iteration starts from the same scene and seed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/effect.hpp"
#include "actors/enemy.hpp"
#include "actors/enemy_shot.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/power_up.hpp"
#include "game/form.hpp"
#include "platform/sdl_text_canvas.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "session/headless_game.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"
#include "session/trace_digest.hpp"
#include "tests/common/tick_stages.hpp"

namespace {

constexpr std::int32_t kLagMs = 16;
constexpr std::uint32_t kSceneSeed = 20261217;

struct EnemyLook {
    int Image;
    std::int32_t HitPoints, FallSpeed;
};
constexpr EnemyLook kEnemyLooks[] = {{kImageEnemyCommon, 150, 2}, {kImageEnemyHeavy, 300, 1}, {kImageEnemyFast, 80, 3}};

// The game on the headless platform, built once: loading the catalogue costs far more than a tick.
class FightScene {
public:
    FightScene() : m_game(kSceneSeed, HeadlessDevices{.Canvas = &platform::MakeTtfCanvas}) {}

    TForm1& Form() { return m_game.Form(); }
    HeadlessGame& Headless() { return m_game; }
    TSpriteEngine& Engine() { return Form().DXSpriteEngine1.Engine(); }

    // The busy moment: the ship climbing with its flame trail and firing (untouchable, so it stays),
    // 20 enemies, 40 player shots, 8 enemy shots and 30 explosions and sparks, some shots already
    // inside enemies.
    void Build() {
        Engine().ClearChildren();  // each sprite leaves the dying list as it goes
        Game = {};
        Form().FormCreate();  // the ship and the two skies
        m_game.Sounds().Calls.clear();
        RandSeed = kSceneSeed;
        Game.ArrivalTimer = kArrivalTimerCap;  // arrived long ago
        Game.Vulnerable = false;
        Game.WeaponKind = 3;

        auto* ship = dynamic_cast<TPlayer1*>(Engine().ChildAt(0));
        ship->X = 350;
        ship->Y = 470;
        ship->LastShotClock = ship->FireClock - 10000;  // a volley is due
        for (int i = 0; i < 20; ++i)
            MakeEffect(Engine(),
                       {.Image = kImageFlame,
                        .X = ship->Width + ship->X - 40,
                        .Y = ship->Height + ship->Y + 6.0 * (20 - i),
                        .Width = 20,
                        .Height = -10,
                        .FrameSpeed = 0.04,
                        .Z = 10,
                        .Age = 70 + i % 20});

        for (int i = 0; i < 20; ++i) {
            const EnemyLook& look = kEnemyLooks[i % 7 == 3 ? 2 : i % 7 == 5 ? 1 : 0];
            auto* enemy = NewSprite<TENEMI1>(&Engine());
            enemy->SetImage(Picture(look.Image));
            enemy->HitPoints = look.HitPoints;
            enemy->FallSpeed = look.FallSpeed;
            enemy->PixelHit = true;
            enemy->X = 100 + (i % 5) * 110;
            enemy->Y = -40 + (i / 5) * 90;
            enemy->DriftStartY = 200;
            enemy->DriftStep = i % 3 - 1;
            enemy->ChangeZ(5);
        }
        for (int i = 0; i < 40; ++i) {
            auto* shot = NewSprite<TPULA1PLAYER1>(&Engine());
            shot->X = 110 + (i % 10) * 55;
            shot->Y = 240 + (i / 10) * 70;
        }
        for (int i = 0; i < 8; ++i) {
            auto* shot = NewSprite<TPULA1Enemi1>(&Engine());
            shot->PixelHit = true;
            shot->SetImage(Picture(kImageEnemyShot));
            shot->X = 120 + i * 60;
            shot->Y = 100 + (i % 4) * 40;
            shot->ChangeZ(3);
        }
        for (int i = 0; i < 30; ++i) {
            const bool spark = i % 3 != 0;
            MakeEffect(Engine(),
                       {.Image = spark ? kImageSpark : kImageExplosion,
                        .X = 50.0 + (i % 10) * 70,
                        .Y = 80.0 + (i / 10) * 150,
                        .Width = spark ? 64 : 150,
                        .Height = spark ? 64 : 150,
                        .FrameSpeed = 0.01,
                        .Z = spark ? 11 : 13,
                        .Age = i * 2});
        }
        TDXInputStates held;
        held.Include(InputButton5);  // fire
        held.Include(InputButton1);  // climb: the flame trail grows
        m_game.Hold(held);
    }

    void SoundCallsTaken() { m_game.Sounds().Calls.clear(); }

private:
    const SpriteImage* Picture(int index) { return &Form().DXImageList1.Items[static_cast<std::size_t>(index)]; }

    HeadlessGame m_game;
};

FightScene& Scene() {
    static FightScene scene;
    return scene;
}

// Runs step on a freshly built scene in every iteration; only step is timed.
template <class Step, class Prepare>
void RunOnBusyScene(benchmark::State& state, Step step, Prepare prepare) {
    FightScene& scene = Scene();
    std::int64_t sprites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Build();
        prepare(scene.Form());
        sprites += scene.Engine().SpriteCount;
        state.ResumeTiming();
        step(scene.Form());
        state.PauseTiming();
        scene.SoundCallsTaken();
        state.ResumeTiming();
    }
    state.counters["sprites"] = benchmark::Counter(static_cast<double>(sprites), benchmark::Counter::kAvgIterations);
}
template <class Step>
void RunOnBusyScene(benchmark::State& state, Step step) {
    RunOnBusyScene(state, step, [](TForm1&) {});
}

// The whole ready tick as the game runs it (the headless display does not wait for a vertical
// blank, so no vsync wait is in it).
void BM_BusyTick(benchmark::State& state) {
    RunOnBusyScene(state, [](TForm1& form) { form.DXTimer1Timer(kLagMs); });
}
BENCHMARK(BM_BusyTick)->Unit(benchmark::kMicrosecond);

// The same tick while the game is recorded, through the play session as --record runs it: the
// tick's lag and states go to the buffered file, and every 60th tick a digest of the state is
// written too. Compare with BM_BusyTick: the difference is what recording costs a tick.
void BM_BusyTickRecorded(benchmark::State& state) {
    // a real file, as the game writes: a recording goes only to a plain file
    const std::string path = (std::filesystem::temp_directory_path() / "fight_bench_recorded.rec").string();
    std::filesystem::remove(path);
    {
        ReplayWriter writer(path, kSceneSeed);
        PlaySession session(Scene().Form(), Scene().Headless().Recording(&writer));
        RunOnBusyScene(state, [&](TForm1&) { session.Idle(kLagMs); });
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_BusyTickRecorded)->Unit(benchmark::kMicrosecond);

// One digest of the busy scene's state (after a tick, as the recording takes it every 60 ticks).
void BM_BusyStateDigest(benchmark::State& state) {
    TraceDigest digest;
    const std::vector<SoundCall> noCalls;
    RunOnBusyScene(
        state,
        [&](TForm1& form) {
            benchmark::DoNotOptimize(digest.Of(1, form.DXSpriteEngine1.Engine(), form.DXImageList1.Items, noCalls));
        },
        [](TForm1& form) { form.DXTimer1Timer(kLagMs); });
}
BENCHMARK(BM_BusyStateDigest)->Unit(benchmark::kMicrosecond);

// The tick's steps in its order without the paint (Fill and DrawSprites); the HUD is still written.
void BM_BusyTickWithoutPaint(benchmark::State& state) {
    RunOnBusyScene(state, [](TForm1& form) {
        TickStages::MovePass(form, kLagMs);
        TickStages::AdvanceCounters(form);
        TickStages::RollArrivals(form);
        TickStages::DrawHeadsUp(form);
        TickStages::StopSoundCues(form);
        TickStages::Present(form);
    });
}
BENCHMARK(BM_BusyTickWithoutPaint)->Unit(benchmark::kMicrosecond);

// The move pass alone (every actor's step, its hit tests included) and the freeing after it.
void BM_BusyMovePass(benchmark::State& state) {
    RunOnBusyScene(state, [](TForm1& form) { TickStages::MovePass(form, kLagMs); });
}
BENCHMARK(BM_BusyMovePass)->Unit(benchmark::kMicrosecond);

// The hit tests alone: one CheckHits of every sprite whose step makes one (enemies, both kinds of
// shot, power-ups), in creation order, as a move pass calls them.
void BM_BusyHitTests(benchmark::State& state) {
    std::vector<TSprite*> testers;
    RunOnBusyScene(
        state,
        [&testers](TForm1&) {
            for (TSprite* sprite : testers)
                if (!sprite->Dying) benchmark::DoNotOptimize(sprite->CheckHits());
        },
        [&testers](TForm1& form) {
            testers.clear();
            for (const auto& child : form.DXSpriteEngine1.Engine().Children()) {
                TSprite* sprite = child.get();
                if (dynamic_cast<TENEMI1*>(sprite) || dynamic_cast<TPULA1PLAYER1*>(sprite) ||
                    dynamic_cast<TPULA1Enemi1*>(sprite) || dynamic_cast<TPowerUp1*>(sprite))
                    testers.push_back(sprite);
            }
        });
}
BENCHMARK(BM_BusyHitTests)->Unit(benchmark::kMicrosecond);

// The paint: the back buffer cleared and every shown sprite drawn.
void BM_BusyPaint(benchmark::State& state) {
    RunOnBusyScene(state, [](TForm1& form) { TickStages::Paint(form); });
}
BENCHMARK(BM_BusyPaint)->Unit(benchmark::kMicrosecond);

// The heads-up display's three lines through the TTF canvas.
void BM_Hud(benchmark::State& state) {
    RunOnBusyScene(state, [](TForm1& form) { TickStages::DrawHeadsUp(form); });
}
BENCHMARK(BM_Hud)->Unit(benchmark::kMicrosecond);

}  // namespace
