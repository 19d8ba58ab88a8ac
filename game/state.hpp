// The game state: everything more than one actor reads or writes. Plain process-wide values with
// their starting values; there is no new game and no reset, they carry on from start to exit.
#pragma once

#include <cstdint>
#include <string>

// The ship and its lives
extern std::int32_t Health;         // 100; may stand at 0 or below for one tick before the ship notices
extern std::int32_t MaxHealth;      // 100; ceiling for healing
extern bool Vulnerable;             // true
extern std::uint8_t RespawnsUsed;   // 0..5; at 5 the ship is gone
extern std::int32_t ArrivalTimer;   // 400; ticks since the last death (start-up makes it 395)
extern std::int32_t BlinkCounter;   // 0
extern std::int32_t CheatStage;     // 0..3, progress through the hidden invulnerability sequence

// Score and damage
extern std::int32_t Frags;          // 0
extern std::int32_t OwnDamage;      // 0; added to WeaponDamage by every hit of a player's shot
extern std::int32_t WeaponDamage;   // 10; set by every shot made; may be negative

// The weapon
extern std::uint8_t WeaponKind;     // 3: 2 rocket, 3 plasma gun, 4 beam gun, 5 electro
extern std::string WeaponName;      // "ПЛАЗМОГАН" (UTF-8 here; shown on the heads-up display)
extern std::uint8_t ShotSound;      // 0: wave of the player's volley, 0 or 5
extern std::int32_t FireInterval;   // 0 ms until the first shot is made

// Sound cues: ticks since the cue was started; 300 lies above every stop value, so a timer no
// actor has reset yet stops nothing.
extern std::int32_t ShotSoundTimer;      // waves 0 and 5
extern std::int32_t BlastSoundTimer;     // wave 2
extern std::int32_t RicochetSoundTimer;  // wave 3
extern std::int32_t PowerUpSoundTimer;   // wave 4

// The frame
extern std::int32_t FrameParity;  // 0; flipped by every ready tick after its move pass

// Puts every value back to its starting value. The game never calls it (there is no new game);
// tests and the simulator start each run from a clean state with it.
void ResetGameState();
