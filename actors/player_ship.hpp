// TPlayer1, the player's ship: flies, banks, climbs with an engine flame, fires volleys, dies,
// waits parked off screen and comes back blinking. Hurt only by other actors' hit rules.
#pragma once

#include "sprites/image_sprite.hpp"

class TPlayer1 final : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    void OnStep(std::int32_t lagCount) override;
    void OnHit(TSprite& other, bool& hitStop) override;

    std::int32_t FireClock = 0;      // sum of LagCount over the ship's steps (ms)
    std::int32_t LastShotClock = 0;  // FireClock at the last volley

private:
    void HiddenKeys();
    void RespawnAndBlink(double imageWidth);
    void DieWhenOutOfHealth();
    void Steer(double imageWidth);
    void Fire();
    void KeepOnScreen(double imageHeight);
};
