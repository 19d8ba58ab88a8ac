// The cue timers: when each started cue is stopped, that untouched timers do nothing, and that the
// stored sounds are silent where the timers stop them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "assets/sound_masters.hpp"
#include "game/sound_cues.hpp"
#include "media/wave_list.hpp"
#include "rules/state.hpp"
#include "tests/common/wave_builder.hpp"

namespace {

struct StopAt {
    int Tick;
    int Wave;
    friend bool operator==(const StopAt&, const StopAt&) = default;
};
void PrintTo(const StopAt& s, std::ostream* os) { *os << "wave " << s.Wave << " in tick " << s.Tick; }

// Runs ticks 1..ticks; in tick `resetTick` the actor resets the timer during the move pass,
// i.e. before the cue step of that tick.
std::vector<StopAt> RunTicks(std::int32_t* timer, int resetTick, int ticks) {
    std::vector<StopAt> stops;
    for (int t = 1; t <= ticks; ++t) {
        if (timer && t == resetTick) *timer = 0;
        AdvanceSoundCues([&](int wave) { stops.push_back({t, wave}); });
    }
    return stops;
}

TEST(SoundCues, AResetInTickTStopsItsWavesInTheRightTick) {
    struct Case {
        const char* what;
        std::int32_t* timer;
        std::vector<StopAt> expected;
    };
    const int T = 10;
    Game = {};
    const Case cases[] = {
        {"explosion: T + 89", &Game.BlastSoundTimer, {{T + 89, 2}}},
        {"ricochet: T + 89", &Game.RicochetSoundTimer, {{T + 89, 3}}},
        {"shot: T + 29, both shot waves, 0 then 5", &Game.ShotSoundTimer, {{T + 29, 0}, {T + 29, 5}}},
        {"power-up: T + 19", &Game.PowerUpSoundTimer, {{T + 19, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game = {};
        EXPECT_EQ(RunTicks(c.timer, T, 400), c.expected) << "exactly one stop per start";
    }
    Game = {};
}

TEST(SoundCues, TimersCountToTheirLimitAndStay) {
    Game = {};
    Game.BlastSoundTimer = Game.RicochetSoundTimer = Game.ShotSoundTimer = Game.PowerUpSoundTimer = 0;
    RunTicks(nullptr, 0, 500);
    EXPECT_EQ(Game.BlastSoundTimer, 100);
    EXPECT_EQ(Game.RicochetSoundTimer, 100);
    EXPECT_EQ(Game.ShotSoundTimer, 40);
    EXPECT_EQ(Game.PowerUpSoundTimer, 30);
    Game = {};
}

TEST(SoundCues, NeverResetTimersDoNothing) {
    Game = {};
    EXPECT_TRUE(RunTicks(nullptr, 0, 1000).empty());
    EXPECT_EQ(Game.BlastSoundTimer, 300);
    EXPECT_EQ(Game.ShotSoundTimer, 300);
}

TEST(SoundCues, AResetBeforeTheStopMovesTheStop) {
    Game = {};
    std::vector<StopAt> stops;
    for (int t = 1; t <= 200; ++t) {
        if (t == 1 || t == 20) Game.ShotSoundTimer = 0;  // a second volley 19 ticks after the first
        AdvanceSoundCues([&](int wave) { stops.push_back({t, wave}); });
    }
    EXPECT_EQ(stops, std::vector<StopAt>({{49, 0}, {49, 5}}));
    Game = {};
}

// The tick in which each wave is stopped when every cue starts in tick 1, as the timers say.
std::map<int, int> StopTickOfEachWave() {
    Game = {};
    Game.BlastSoundTimer = Game.RicochetSoundTimer = Game.ShotSoundTimer = Game.PowerUpSoundTimer = 0;
    std::map<int, int> stops;
    for (int t = 1; t <= 200; ++t) AdvanceSoundCues([&](int wave) { stops.emplace(wave, t); });
    Game = {};
    return stops;
}

struct StoredWave {
    int Rate = 0;
    std::vector<std::int16_t> Samples;  // mono
};
StoredWave Stored(int wave) {
    const auto file = assets::SoundMaster(wave);  // the same frames as the embedded one
    EXPECT_EQ(Get16(&file[22]), 1u) << "a cue's wave is mono";
    StoredWave out{static_cast<int>(Get32(&file[24])), std::vector<std::int16_t>((file.size() - 44) / 2)};
    for (std::size_t i = 0; i < out.Samples.size(); ++i)
        out.Samples[i] = static_cast<std::int16_t>(Get16(&file[44 + 2 * i]));
    return out;
}

// Every wave loops until the tick stops it. A cue that still sounds then is cut with a click, and a
// cue shorter than that repeats: near the stop, give or take three ticks (at 60 a second) of
// timing, the looped wave must be silent.
TEST(SoundCues, StoredWavesAreSilentWhenTheTickStopsThem) {
    const std::map<int, int> stops = StopTickOfEachWave();
    ASSERT_EQ(stops.size(), 5u) << "every wave but the music's is a cue";
    for (const auto& [wave, stopTick] : stops) {
        SCOPED_TRACE("wave " + std::to_string(wave) + ", stopped in tick " + std::to_string(stopTick));
        const StoredWave w = Stored(wave);
        ASSERT_FALSE(w.Samples.empty());
        int loudest = 0;
        for (int tick = stopTick - 3; tick <= stopTick + 3; ++tick) {
            const auto at = static_cast<std::size_t>(static_cast<long>(tick) * w.Rate / 60) % w.Samples.size();
            loudest = std::max(loudest, std::abs(static_cast<int>(w.Samples[at])));
        }
        EXPECT_LE(loudest, 64);
    }
}

// A hit pings once: its wave outlasts the tick's stop, and after the ping it is silent to its end.
TEST(SoundCues, TheHitPingsOnceBeforeTheTickStopsIt) {
    const int stopTick = StopTickOfEachWave().at(kWaveRicochet);
    const StoredWave w = Stored(kWaveRicochet);
    EXPECT_GE(static_cast<double>(w.Samples.size()) / w.Rate, (stopTick + 3) / 60.0) << "repeats before its stop";
    int after = 0;
    for (std::size_t k = static_cast<std::size_t>(0.3 * w.Rate); k < w.Samples.size(); ++k)
        after = std::max(after, std::abs(static_cast<int>(w.Samples[k])));
    EXPECT_LE(after, 64) << "a second ping";
}

}  // namespace
