#include "game/state.hpp"

std::int32_t Health = 100;
std::int32_t MaxHealth = 100;
bool Vulnerable = true;
std::uint8_t RespawnsUsed = 0;
std::int32_t ArrivalTimer = 400;
std::int32_t BlinkCounter = 0;
std::int32_t CheatStage = 0;
std::int32_t Frags = 0;
std::int32_t OwnDamage = 0;
std::int32_t WeaponDamage = 10;
std::uint8_t WeaponKind = 3;
std::string WeaponName = "ПЛАЗМОГАН";
std::uint8_t ShotSound = 0;
std::int32_t FireInterval = 0;
std::int32_t ShotSoundTimer = 300;
std::int32_t BlastSoundTimer = 300;
std::int32_t RicochetSoundTimer = 300;
std::int32_t PowerUpSoundTimer = 300;
std::int32_t FrameParity = 0;

void ResetGameState() {
    Health = 100;
    MaxHealth = 100;
    Vulnerable = true;
    RespawnsUsed = 0;
    ArrivalTimer = 400;
    BlinkCounter = 0;
    CheatStage = 0;
    Frags = 0;
    OwnDamage = 0;
    WeaponDamage = 10;
    WeaponKind = 3;
    WeaponName = "ПЛАЗМОГАН";
    ShotSound = 0;
    FireInterval = 0;
    ShotSoundTimer = 300;
    BlastSoundTimer = 300;
    RicochetSoundTimer = 300;
    PowerUpSoundTimer = 300;
    FrameParity = 0;
}
