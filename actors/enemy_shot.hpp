// TPULA1Enemi1, an enemy's shot: falls fast and costs the vulnerable ship 10 health.
#pragma once

#include "sprites/image_sprite.hpp"

class TPULA1Enemi1 final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    void OnStep(std::int32_t lagCount) override;
    void OnHit(TSprite& other, bool& hitStop) override;
};
