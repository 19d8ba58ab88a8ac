// The cue timers table of the frame tick.
#include "game/sound_cues.hpp"

#include <array>

#include "game/state.hpp"

namespace {
struct CueTimer {
    std::int32_t* Timer;
    std::int32_t Limit;      // the timer counts up to here and stays, so a start gives one stop
    std::int32_t StopValue;  // reached in the 90th (30th, 20th) ready tick counted from the start
    std::array<int, 2> Waves;
    int WaveCount;
};

const std::array<CueTimer, 4> kCueTimers{{
    {&Game.BlastSoundTimer, 100, 90, {2, 0}, 1},     // Взрыв1
    {&Game.RicochetSoundTimer, 100, 90, {3, 0}, 1},  // Рикошет1
    {&Game.ShotSoundTimer, 40, 30, {0, 5}, 2},       // VistrelPl1, then Выстрел рокета1: one timer for both
    {&Game.PowerUpSoundTimer, 30, 20, {4, 0}, 1},    // PowerUp1
}};
}  // namespace

void AdvanceSoundCues(const std::function<void(int wave)>& stopWave) {
    for (const CueTimer& cue : kCueTimers) {
        if (*cue.Timer < cue.Limit) ++*cue.Timer;
        if (*cue.Timer == cue.StopValue) {
            for (int i = 0; i < cue.WaveCount; ++i) stopWave(cue.Waves[static_cast<std::size_t>(i)]);
        }
    }
}
