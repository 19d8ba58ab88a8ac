// A new game once the ship is gone, and the sound held while the player pauses.
#include "actors/world.hpp"
#include "game/form.hpp"
#include "game/state.hpp"

namespace {
// The cues that may still be looping; their timers restart above every stop value, so a cue
// left playing now would never be stopped.
constexpr int kCueWaves[] = {kWaveShot, kWaveBlast, kWaveRicochet, kWavePowerUp, kWaveRocket};
}  // namespace

bool TForm1::ShipGone() const { return Game.RespawnsUsed >= kRespawns; }

void TForm1::NewGame() {
    for (const int wave : kCueWaves) StopWave(wave);
    DXSpriteEngine1.Engine().ClearChildren();
    Game = {};
    CreateStartSprites();
}

void TForm1::PauseSound(bool paused) {
    if (m_platform.Audio) m_platform.Audio->SetPaused(paused);
}
