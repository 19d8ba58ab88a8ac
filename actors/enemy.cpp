#include "actors/enemy.hpp"

#include "actors/effect.hpp"
#include "actors/enemy_shot.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/world.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"

namespace {
struct EnemyKind {
    int Image;
    std::int32_t HitPoints;
    std::int32_t FallSpeed;  // px per step
};
constexpr EnemyKind kFast = {kImageEnemyFast, 80, 3};       // kind roll 3
constexpr EnemyKind kHeavy = {kImageEnemyHeavy, 300, 1};    // kind roll 2
constexpr EnemyKind kCommon = {kImageEnemyCommon, 150, 2};  // every other roll

constexpr std::int32_t kEnemyZ = 5;
constexpr std::int32_t kEnemyShotZ = 3;
constexpr std::int32_t kExplosionZ = 11;  // over the enemies, level with the ship
constexpr std::int32_t kRamDamage = 200;
constexpr double kSpawnY = -61;
constexpr double kDriftRollAboveY = -50;  // the drift is rolled anew while the enemy is still this high
}  // namespace

void RollEnemy(TSpriteEngine& engine) {
    if (Random(20) != 1) return;
    auto* enemy = NewSprite<TENEMI1>(&engine);
    const std::int32_t kindRoll = Random(30);
    const EnemyKind& kind = kindRoll == 3 ? kFast : kindRoll == 2 ? kHeavy : kCommon;
    enemy->HitPoints = kind.HitPoints;
    enemy->SetImage(CatalogueImage(kind.Image));
    enemy->FallSpeed = kind.FallSpeed;
    enemy->PixelHit = true;
    enemy->X = Random(500) + 100;
    enemy->Y = kSpawnY;
    enemy->ChangeZ(kEnemyZ);
}

void TENEMI1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);

    if (Random(100) == 2) {
        StopWave(kWaveShot);
        Game.ShotSoundTimer = 0;
        PlayWave(kWaveShot);
        auto* shot = NewSprite<TPULA1Enemi1>(Engine);
        shot->PixelHit = true;
        shot->SetImage(CatalogueImage(kImageEnemyShot));
        shot->X = Width + X - 58;
        shot->Y = Height + Y - 40;
        shot->ChangeZ(kEnemyShotZ);
        shot->CheckHits();  // a shot made on top of the vulnerable ship hits it at once
        CheckHits();
    }
    if (HitPoints <= 0) Kill();

    Y += FallSpeed;
    if (Y > kScreenBottom) Kill();
    if (Y < kDriftRollAboveY) {
        DriftStartY = Random(300);
        DriftStep = Random(3) - 1;
    }
    if (Y >= DriftStartY) X += DriftStep;

    CheckHits();
}

void TENEMI1::OnHit(TSprite& other, bool& /*hitStop*/) {
    if (dynamic_cast<TPULA1PLAYER1*>(&other)) {
        HitPoints =
            HitPoints - Game.OwnDamage - Game.WeaponDamage;  // read now: shots in flight do the current weapon's damage
        Game.RicochetSoundTimer = 0;
        PlayWave(kWaveRicochet);
    }
    if (dynamic_cast<TPlayer1*>(&other) && Game.Vulnerable) {
        // A ram: gone without an explosion or a frag, and no nested test, so the rest of this hit
        // test still reaches this rule.
        Game.BlastSoundTimer = 0;
        PlayWave(kWaveBlast);
        Game.Health -= kRamDamage;
        Kill();
    }
    if (HitPoints <= 0) {
        Game.BlastSoundTimer = 0;
        PlayWave(kWaveBlast);
        ++Game.Frags;
        ++Game.OwnDamage;
        TPopadanie1& explosion = MakeExplosion(*Engine, *this, kExplosionZ);
        // Nested: the explosion takes over the rest of this hit test, so an enemy explodes once.
        explosion.CheckHits();
        Kill();
    }
}
