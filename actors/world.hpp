// How actors reach the rest of the game: catalogue images, sound cues, input states and the
// display's size, through a World the form installs while its components exist. Tests install a
// small one of their own.
#pragma once

#include <cstdint>
#include <span>

#include "media/image_list.hpp"
#include "media/input.hpp"
#include "media/wave_list.hpp"
#include "platform/display.hpp"
#include "sprites/sprite_image.hpp"

// The bottom of the game's 800 x 600 screen, where falling actors leave it; the actors' limits do
// not follow DisplayHeight.
inline constexpr double kScreenBottom = 600;

struct World {
    std::span<const SpriteImage* const> Images;  // by GameImage
    std::span<TWaveCollectionItem> Waves;        // by GameWave
    const TDXInputStates& Input;                 // this tick's Sample
    const TDXDraw& Screen;
};

// Installs world for its own lifetime; it must outlive every actor step, hit and creation.
class InstalledWorld {
public:
    explicit InstalledWorld(const World& world);
    ~InstalledWorld();
    InstalledWorld(const InstalledWorld&) = delete;
    InstalledWorld& operator=(const InstalledWorld&) = delete;

private:
    World m_world;
    const World* m_previous;
};

const SpriteImage* CatalogueImage(int index);
void PlayWave(int wave);
void StopWave(int wave);
bool InputHeld(TDXInputState state);
std::int32_t DisplayWidth();
std::int32_t DisplayHeight();
