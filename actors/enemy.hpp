// TENEMI1, an enemy craft: falls, drifts, fires now and then, loses hit points to the player's
// shots, explodes for a frag, or rams the vulnerable ship.
#pragma once

#include <cstdint>

#include "sprites/image_sprite.hpp"

class TENEMI1 final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    void OnStep(std::int32_t lagCount) override;
    void OnHit(TSprite& other, bool& hitStop) override;

    std::int32_t DriftStartY = 0;  // from this Y on the enemy drifts sideways
    std::int32_t DriftStep = 0;    // -1, 0 or 1 pixel per step
    std::int32_t HitPoints = 0;
    std::int32_t FallSpeed = 0;  // pixels per step
};

// The enemy roll, once per tick after the power-up roll: one chance in 20 of a new enemy.
void RollEnemy(TSpriteEngine& engine);
