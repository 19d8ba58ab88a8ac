// The cue timers table of the frame tick.
#include "game/sound_cues.hpp"

#include <array>

#include "media/wave_list.hpp"
#include "rules/state.hpp"

namespace {
struct CueTimer {
    std::int32_t GameState::*Timer;
    std::int32_t Limit;      // the timer counts up to here and stays, so a start gives one stop
    std::int32_t StopValue;  // reached in the 90th (30th, 20th) ready tick counted from the start
    std::array<int, 2> Waves;
    int WaveCount;
};

const std::array<CueTimer, 4> kCueTimers{{
    {&GameState::BlastSoundTimer, 100, 90, {kWaveBlast}, 1},
    {&GameState::RicochetSoundTimer, 100, 90, {kWaveRicochet}, 1},
    {&GameState::ShotSoundTimer, 40, 30, {kWaveShot, kWaveRocket}, 2},  // one timer for both volley sounds
    {&GameState::PowerUpSoundTimer, 30, 20, {kWavePowerUp}, 1},
}};
}  // namespace

void StopEverySoundCue(const std::function<void(int wave)>& stopWave) {
    for (const CueTimer& cue : kCueTimers)
        for (int i = 0; i < cue.WaveCount; ++i) stopWave(cue.Waves[static_cast<std::size_t>(i)]);
}

void AdvanceSoundCues(const std::function<void(int wave)>& stopWave) {
    for (const CueTimer& cue : kCueTimers) {
        std::int32_t& timer = Game.*cue.Timer;
        if (timer < cue.Limit) ++timer;
        if (timer == cue.StopValue) {
            for (int i = 0; i < cue.WaveCount; ++i) stopWave(cue.Waves[static_cast<std::size_t>(i)]);
        }
    }
}
