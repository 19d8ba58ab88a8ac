#include "actors/sky.hpp"

#include "rules/state.hpp"

namespace {
constexpr double kWrapBelowY = 599;  // past this a sky copy has left the screen...
constexpr double kWrapToY = -600;    // ...and goes back one picture above the other copy
}  // namespace

void TNEBO1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    if (Game.FrameParity == 0) Y += 1;  // one pixel every second tick, whatever the frame rate
    if (Y > kWrapBelowY) Y = kWrapToY;
}
