// TPopadanie1, a short-lived effect (explosion, hit spark, engine flame): plays its animation once
// where its creator put it and removes itself after a fixed number of steps. Never reacts to hits.
#pragma once

#include "sprites/image_sprite.hpp"

class TPopadanie1 final : public TImageSprite {
public:
    explicit TPopadanie1(TSprite* parent);
    void OnStep(std::int32_t lagCount) override;

    std::int32_t Age = 0;  // steps lived; the effect is killed at the end of its life
};

// Where and how a creator places an effect; the positions are already worked out from the creator's.
struct EffectPlacement {
    int Image;
    double X, Y;
    std::int32_t Width, Height;
    double FrameSpeed;  // frames per millisecond
    std::int32_t Z;
    std::int32_t Age = 0;  // starting age: an older effect has fewer steps left
};

// Creates an effect under the engine root; it plays its image's patterns once.
TPopadanie1& MakeEffect(TSpriteEngine& engine, const EffectPlacement& placement);
// The explosion a dying enemy or ship leaves, centred on it: 150 x 150, an animation of 1.1 s.
TPopadanie1& MakeExplosion(TSpriteEngine& engine, const TSprite& dying, std::int32_t z);
