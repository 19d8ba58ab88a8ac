// TPowerUp1: sinks slowly and, touching the ship, switches its weapon, raises its damage and
// health ceiling, or heals it.
#pragma once

#include <cstdint>

#include "sprites/image_sprite.hpp"

class TPowerUp1 final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    void OnStep(std::int32_t lagCount) override;
    void OnHit(TSprite& other, bool& hitStop) override;

    std::uint8_t Kind = 0;  // 0..5
};

// The power-up roll, once per tick before the enemy roll: one chance in 500.
void RollPowerUp(TSpriteEngine& engine);
