/*
 * Creates short-lived animated sprites and ends them by step count. MakeExplosion works out a
 * placement and passes it to MakeEffect, which creates the sprite and overwrites the constructor's
 * defaults. From then on OnStep ages the effect until it kills itself.
 */
#include "actors/effect.hpp"

#include "actors/world.hpp"

namespace {
constexpr std::int32_t kEffectZ = 10;
constexpr std::int32_t kLifeSteps = 90;  // life counts steps while the animation counts milliseconds
}  // namespace

TPopadanie1::TPopadanie1(TSprite* parent) : TImageSprite(parent) {
    PixelHit = true;
    SetImage(CatalogueImage(kImageExplosion));
    ChangeZ(kEffectZ);
}

void TPopadanie1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    ++Age;
    // A starting Age of 70 leaves 20 steps; one of 90 or more ends at the first step.
    if (Age >= kLifeSteps) Kill();
}

TPopadanie1& MakeEffect(TSpriteEngine& engine, const EffectPlacement& placement) {
    auto* effect = NewSprite<TPopadanie1>(&engine);
    if (placement.Image != kImageExplosion) effect->Image = CatalogueImage(placement.Image);
    effect->X = placement.X;
    effect->Y = placement.Y;
    effect->Width = placement.Width;
    effect->Height = placement.Height;
    effect->FrameCount = effect->Image->Patterns();
    effect->FrameLoop = false;
    effect->FrameSpeed = placement.FrameSpeed;
    effect->ChangeZ(placement.Z);
    effect->Age = placement.Age;
    return *effect;
}

TPopadanie1& MakeExplosion(TSpriteEngine& engine, const TSprite& dying, std::int32_t z) {
    // The box is centred on X + Width - 25: a sprite 50 wide at X 200 gives 150..300, whose centre
    // 225 is the sprite's own.
    return MakeEffect(engine,
                      {.Image = kImageExplosion,
                       .X = dying.Width + dying.X - 100,
                       .Y = dying.Height + dying.Y - 100,
                       .Width = 150,
                       .Height = 150,
                       .FrameSpeed = 0.01,
                       .Z = z});
}
