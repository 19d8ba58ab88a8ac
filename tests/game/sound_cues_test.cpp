// The cue timers: when each started cue is stopped, and that untouched timers do nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/sound_cues.hpp"
#include "rules/state.hpp"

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

}  // namespace
