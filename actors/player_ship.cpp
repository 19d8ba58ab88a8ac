#include "actors/player_ship.hpp"

#include "actors/effect.hpp"
#include "actors/player_shot.hpp"
#include "actors/world.hpp"
#include "game/state.hpp"

namespace {
constexpr int kImageBankLeft = 1;   // PLAYER1LEFT
constexpr int kImageBankRight = 3;  // Игрок1RIght, also the ship's first image
constexpr int kImageFlame = 4;      // Огонь1
constexpr int kImageExplosion = 8;  // Взрыв1

constexpr std::uint8_t kLives = 5;  // respawns; the fifth one ends the ship
constexpr std::int32_t kRespawnAt = 300;     // ArrivalTimer values the step acts on
constexpr std::int32_t kBlinkUntil = 380;
constexpr std::int32_t kBackInPlayAt = 390;
constexpr std::int32_t kArrivalEnds = 400;
constexpr std::int32_t kOwnDamageKey = 400;  // what the hidden function key sets
constexpr double kParkX = -300, kParkY = 450;
constexpr double kFrozenLeftOf = -20;  // a parked ship (X -300) can neither move nor fire

constexpr double kClimbPx = 6, kSinkPx = 4, kSidePx = 5;
constexpr double kSettleFramesPerMs = -0.03;  // banking unwinds towards frame 0...
constexpr double kBankFramesPerMs = 0.06;     // ...and winds up towards frame 7 while moving sideways

// Two's-complement arithmetic on the 32-bit fire clock: it wraps after 24 days instead of overflowing.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
}  // namespace

void TPlayer1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);

    // The hidden invulnerability sequence works on held states, tested in order within one step.
    if (InputHeld(InputUp)) CheatStage = 1;
    if (InputHeld(InputDown) && CheatStage == 1) CheatStage = 2;
    if (InputHeld(InputLeft) && CheatStage == 2) {
        Vulnerable = false;
        CheatStage = 3;
    }
    if (InputHeld(InputRight) && CheatStage == 3) Vulnerable = true;

    if (InputHeld(InputButton6)) OwnDamage = kOwnDamageKey;

    const double imageWidth = Image->Width();
    const double imageHeight = Image->Height();

    if (ArrivalTimer == kRespawnAt && RespawnsUsed < kLives) {
        Vulnerable = false;
        X = 400 - imageWidth / 2;
        ++RespawnsUsed;
    }
    if (RespawnsUsed >= kLives) Kill();  // the rest of the step still runs

    if (ArrivalTimer > kRespawnAt && ArrivalTimer < kArrivalEnds) ++BlinkCounter;
    if (ArrivalTimer <= kBlinkUntil && (BlinkCounter % 10 == 0 || BlinkCounter % 3 == 0)) Shown = false;
    if (ArrivalTimer <= kBlinkUntil && BlinkCounter % 10 == 5) Shown = true;
    if (ArrivalTimer == kBackInPlayAt) {
        Vulnerable = true;
        Shown = true;
    }

    if (Health <= 0) {
        MakeEffect(*Engine, {kImageExplosion, Width + X - 100, Height + Y - 100, 150, 150, 0.01, 13, 0});
        Health = 100;  // not MaxHealth
        Y = kParkY;
        X = kParkX;
        OwnDamage = 0;
        ArrivalTimer = 0;
    }

    FrameCount = Image->Patterns();
    FrameLoop = false;
    FrameSpeed = kSettleFramesPerMs;

    if (InputHeld(InputButton1) && X > kFrozenLeftOf) {
        Y -= kClimbPx;
        MakeEffect(*Engine, {kImageFlame, Width + X - 40, Height + Y, 20, -10, 0.04, 10, 70});
    }
    if (InputHeld(InputButton4) && X > kFrozenLeftOf && X < DisplayWidth() - imageWidth) {
        Image = CatalogueImage(kImageBankRight);
        X += kSidePx;
        FrameSpeed = kBankFramesPerMs;
    }
    if (InputHeld(InputButton3) && X >= 0) {
        Image = CatalogueImage(kImageBankLeft);
        X -= kSidePx;
        FrameSpeed = kBankFramesPerMs;
    }
    if (InputHeld(InputButton2) && X > kFrozenLeftOf) Y += kSinkPx;

    if (InputHeld(InputButton5) && X > kFrozenLeftOf && RespawnsUsed < kLives &&
        WrapSub(FireClock, LastShotClock) >= FireInterval) {
        ShotSoundTimer = 0;
        PlayWave(ShotSound);
        auto* right = NewSprite<TPULA1PLAYER1>(Engine);
        right->X = Width + X - 22;
        right->Y = Height + Y - 70;
        auto* left = NewSprite<TPULA1PLAYER1>(Engine);
        left->X = Width + X - 47;
        left->Y = Height + Y - 70;
        LastShotClock = FireClock;
    }

    if (Y >= DisplayHeight() - imageHeight) Y = DisplayHeight() - imageHeight;
    if (Y <= 0) Y = 1;

    FireClock = WrapAdd(FireClock, lagCount);
}

void TPlayer1::OnHit(TSprite& /*other*/, bool& /*hitStop*/) {
    // The ship is changed only by the hit rules of enemies, enemy shots and power-ups.
}
