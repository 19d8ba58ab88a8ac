// TPULA1PLAYER1, one shot of the player's volley: takes its picture and speed from the current
// weapon, rises, and at the first enemy it meets leaves a spark and removes itself.
#pragma once

#include <cstdint>

#include "sprites/image_sprite.hpp"

class TPULA1PLAYER1 final : public TImageSprite {
public:
    explicit TPULA1PLAYER1(TSprite* parent);
    void OnStep(std::int32_t lagCount) override;
    void OnHit(TSprite& other, bool& hitStop) override;

    std::uint8_t Speed = 0;  // pixels risen per step
    std::uint8_t Kind = 0;   // WeaponKind when the shot was made
};
