// The game state: everything more than one actor reads or writes, each value with its type and
// starting value here and nowhere else. A new game, the tests and the simulator start from a fresh
// one (Game = {}).
#pragma once

#include <cstdint>
#include <string>

// The ship's respawns: the last one ends it, and the HUD counts down from here.
inline constexpr std::uint8_t kRespawns = 5;
// Every ready tick counts the arrival timer up to here, where it stays.
inline constexpr std::int32_t kArrivalTimerCap = 410;

struct GameState {
    // The ship and its lives
    std::int32_t Health = 100;     // may stand at 0 or below for one tick before the ship notices
    std::int32_t MaxHealth = 100;  // ceiling for healing
    bool Vulnerable = true;
    std::uint8_t RespawnsUsed = 0;    // at kRespawns the ship is gone
    std::int32_t ArrivalTimer = 400;  // ticks since the last death (start-up sets its own value)
    std::int32_t BlinkCounter = 0;
    std::int32_t CheatStage = 0;  // 0..3, progress through the hidden invulnerability sequence

    // Score and damage
    std::int32_t Frags = 0;
    std::int32_t OwnDamage = 0;      // added to WeaponDamage by every hit of a player's shot
    std::int32_t WeaponDamage = 10;  // set by every shot made; may be negative

    // The weapon
    std::uint8_t WeaponKind = 3;           // 2 rocket, 3 plasma gun, 4 beam gun, 5 electro
    std::string WeaponName = "ПЛАЗМОГАН";  // UTF-8 here; shown on the heads-up display
    std::uint8_t ShotSound = 0;            // wave of the player's volley
    std::int32_t FireInterval = 0;         // ms between volleys, set by every shot made

    // Sound cues: ticks since the cue was started. The starting value lies above every stop value,
    // so a timer no actor has reset yet stops nothing.
    std::int32_t ShotSoundTimer = 300;
    std::int32_t BlastSoundTimer = 300;
    std::int32_t RicochetSoundTimer = 300;
    std::int32_t PowerUpSoundTimer = 300;

    // The frame
    std::int32_t FrameParity = 0;  // flipped by every ready tick after its move pass

    bool ShipGone() const { return RespawnsUsed >= kRespawns; }  // after the last respawn: the world goes on
};

extern GameState Game;
