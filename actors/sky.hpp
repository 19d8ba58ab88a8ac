// TNEBO1, the sky: two copies of the 800 x 600 picture stacked 600 pixels apart that scroll down
// one pixel every second tick behind everything else.
#pragma once

#include "sprites/image_sprite.hpp"

class TNEBO1 final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    void OnStep(std::int32_t lagCount) override;
};
