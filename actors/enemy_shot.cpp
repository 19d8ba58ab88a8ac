/*
 * Moves an enemy's shot and applies its hit. OnStep lowers the shot, kills it at the screen's
 * bottom and runs the hit test; OnHit takes health from a vulnerable ship, leaves a spark and
 * removes the shot.
 */
#include "actors/enemy_shot.hpp"

#include "actors/effect.hpp"
#include "actors/player_ship.hpp"
#include "actors/world.hpp"
#include "rules/state.hpp"

namespace {
constexpr double kFallPx = 20;
constexpr std::int32_t kShotDamage = 10;
}  // namespace

void TPULA1Enemi1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    // At 20 px per step the 600 px screen is crossed in 30 steps.
    Y += kFallPx;
    if (Y >= kScreenBottom) Kill();
    CheckHits();
}

void TPULA1Enemi1::OnHit(TSprite& other, bool& /*hitStop*/) {
    // Enemy shots never hurt enemies and pass through a ship that is not vulnerable.
    if (!dynamic_cast<TPlayer1*>(&other) || !Game.Vulnerable) return;
    Game.RicochetSoundTimer = 0;
    PlayWave(kWaveRicochet);
    Game.Health -= kShotDamage;
    MakeEffect(*Engine,
               {.Image = kImageSpark,
                .X = Width + X - 50,
                .Y = Height + Y - 40,
                .Width = 64,
                .Height = 64,
                .FrameSpeed = 0.01,
                .Z = 12});
    Kill();
}
