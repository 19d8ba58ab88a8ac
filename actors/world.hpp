// How actors reach the rest of the game: catalogue images, sound cues, input states and the
// display's size, all through Form1.
#pragma once

#include <cstdint>

#include "media/input.hpp"
#include "sprites/sprite_image.hpp"

const SpriteImage* CatalogueImage(int index);
void PlayWave(int wave);
void StopWave(int wave);
bool InputHeld(TDXInputState state);  // in the states of this tick's Sample
std::int32_t DisplayWidth();
std::int32_t DisplayHeight();

// Wave indices, as the sound catalogue orders them.
enum : int {
    kWaveShot = 0,       // VistrelPl1: the player's volley and every enemy shot
    kWaveMusic = 1,
    kWaveBlast = 2,      // Взрыв1
    kWaveRicochet = 3,   // Рикошет1
    kWavePowerUp = 4,
    kWaveRocket = 5,     // Выстрел рокета1
};
