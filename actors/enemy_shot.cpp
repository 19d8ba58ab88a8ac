#include "actors/enemy_shot.hpp"

#include "actors/effect.hpp"
#include "actors/player_ship.hpp"
#include "actors/world.hpp"
#include "game/state.hpp"

namespace {
constexpr double kFallPx = 20;
constexpr double kGoneFromY = 600;
constexpr std::int32_t kShotDamage = 10;
constexpr int kImageSpark = 18;
}  // namespace

void TPULA1Enemi1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    Y += kFallPx;
    if (Y >= kGoneFromY) Kill();
    CheckHits();
}

void TPULA1Enemi1::OnHit(TSprite& other, bool& /*hitStop*/) {
    // Enemy shots never hurt enemies and pass through a ship that is not vulnerable.
    if (!dynamic_cast<TPlayer1*>(&other) || !Vulnerable) return;
    RicochetSoundTimer = 0;
    PlayWave(kWaveRicochet);
    Health -= kShotDamage;
    MakeEffect(*Engine, {kImageSpark, Width + X - 50, Height + Y - 40, 64, 64, 0.01, 12, 0});
    Kill();
}
