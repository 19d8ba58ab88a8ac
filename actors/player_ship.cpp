#include "actors/player_ship.hpp"

#include "actors/effect.hpp"
#include "actors/player_shot.hpp"
#include "actors/world.hpp"
#include "rules/state.hpp"

namespace {
constexpr std::int32_t kRespawnAt = 300;  // ArrivalTimer values the step acts on
constexpr std::int32_t kBlinkUntil = 380;
constexpr std::int32_t kBackInPlayAt = 390;
constexpr std::int32_t kArrivalEnds = 400;
constexpr std::int32_t kOwnDamageKey = 400;  // what the hidden function key sets
constexpr double kParkX = -300, kParkY = 450;
constexpr double kFrozenLeftOf = -20;          // a parked ship (X -300) can neither move nor fire
constexpr std::int32_t kDeathExplosionZ = 13;  // over everything, the ship included

constexpr double kClimbPx = 6, kSinkPx = 4, kSidePx = 5;
constexpr double kSettleFramesPerMs = -0.03;  // banking unwinds towards frame 0...
constexpr double kBankFramesPerMs = 0.06;     // ...and winds up towards frame 7 while moving sideways
}  // namespace

// The steps run in this order; each reads what the ones before it left.
void TPlayer1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    HiddenKeys();
    const double imageWidth = Image->Width();
    const double imageHeight = Image->Height();
    RespawnAndBlink(imageWidth);
    DieWhenOutOfHealth();
    Steer(imageWidth);
    Fire();
    KeepOnScreen(imageHeight);
    FireClock = WrapAdd(FireClock, lagCount);  // the fire clock wraps after 24 days instead of overflowing
}

void TPlayer1::HiddenKeys() {
    // The hidden invulnerability sequence works on held states, tested in order within one step.
    if (InputHeld(InputUp)) Game.CheatStage = 1;
    if (InputHeld(InputDown) && Game.CheatStage == 1) Game.CheatStage = 2;
    if (InputHeld(InputLeft) && Game.CheatStage == 2) {
        Game.Vulnerable = false;
        Game.CheatStage = 3;
    }
    if (InputHeld(InputRight) && Game.CheatStage == 3) Game.Vulnerable = true;

    if (InputHeld(InputButton6)) Game.OwnDamage = kOwnDamageKey;
}

void TPlayer1::RespawnAndBlink(double imageWidth) {
    if (Game.ArrivalTimer == kRespawnAt && Game.RespawnsUsed < kRespawns) {
        Game.Vulnerable = false;
        X = 400 - imageWidth / 2;
        ++Game.RespawnsUsed;
    }
    if (Game.ShipGone()) Kill();  // the rest of the step still runs

    if (Game.ArrivalTimer > kRespawnAt && Game.ArrivalTimer < kArrivalEnds) ++Game.BlinkCounter;
    if (Game.ArrivalTimer <= kBlinkUntil && (Game.BlinkCounter % 10 == 0 || Game.BlinkCounter % 3 == 0)) Shown = false;
    if (Game.ArrivalTimer <= kBlinkUntil && Game.BlinkCounter % 10 == 5) Shown = true;
    if (Game.ArrivalTimer == kBackInPlayAt) {
        Game.Vulnerable = true;
        Shown = true;
    }
}

void TPlayer1::DieWhenOutOfHealth() {
    if (Game.Health > 0) return;
    MakeExplosion(*Engine, *this, kDeathExplosionZ);
    Game.Health = 100;  // not MaxHealth
    Y = kParkY;
    X = kParkX;
    Game.OwnDamage = 0;
    Game.ArrivalTimer = 0;
}

void TPlayer1::Steer(double imageWidth) {
    FrameCount = Image->Patterns();
    FrameLoop = false;
    FrameSpeed = kSettleFramesPerMs;

    if (InputHeld(InputButton1) && X > kFrozenLeftOf) {
        Y -= kClimbPx;
        MakeEffect(*Engine,
                   {.Image = kImageFlame,
                    .X = Width + X - 40,
                    .Y = Height + Y,
                    .Width = 20,
                    .Height = -10,
                    .FrameSpeed = 0.04,
                    .Z = 10,
                    .Age = 70});
    }
    if (InputHeld(InputButton4) && X > kFrozenLeftOf && X < DisplayWidth() - imageWidth) {
        Image = CatalogueImage(kImageShip);
        X += kSidePx;
        FrameSpeed = kBankFramesPerMs;
    }
    if (InputHeld(InputButton3) && X >= 0) {
        Image = CatalogueImage(kImageShipBankLeft);
        X -= kSidePx;
        FrameSpeed = kBankFramesPerMs;
    }
    if (InputHeld(InputButton2) && X > kFrozenLeftOf) Y += kSinkPx;
}

void TPlayer1::Fire() {
    if (!(InputHeld(InputButton5) && X > kFrozenLeftOf && !Game.ShipGone() &&
          WrapSub(FireClock, LastShotClock) >= Game.FireInterval))
        return;
    Game.ShotSoundTimer = 0;
    PlayWave(Game.ShotSound);
    auto* right = NewSprite<TPULA1PLAYER1>(Engine);
    right->X = Width + X - 22;
    right->Y = Height + Y - 70;
    auto* left = NewSprite<TPULA1PLAYER1>(Engine);
    left->X = Width + X - 47;
    left->Y = Height + Y - 70;
    LastShotClock = FireClock;
}

void TPlayer1::KeepOnScreen(double imageHeight) {
    if (Y >= DisplayHeight() - imageHeight) Y = DisplayHeight() - imageHeight;
    if (Y <= 0) Y = 1;
}

void TPlayer1::OnHit(TSprite& /*other*/, bool& /*hitStop*/) {
    // The ship is changed only by the hit rules of enemies, enemy shots and power-ups.
}
