// What an image sprite needs of a catalogue image: the pattern size and count, each pattern's
// rectangle and surface, and drawing a pattern. The image list's items implement it.
#pragma once

#include <cstdint>

#include "platform/surface.hpp"

class SpriteImage {
public:
    virtual ~SpriteImage() = default;
    virtual std::int32_t Width() const = 0;  // of one pattern; known before preparation
    virtual std::int32_t Height() const = 0;
    virtual std::int32_t Patterns() const = 0;
    virtual TRect PatternRect(std::int32_t index) const = 0;  // (0,0,0,0) outside the patterns made
    virtual const TDirectDrawSurface* PatternSurface(std::int32_t index) const = 0;  // null outside
    virtual void DrawPattern(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y, std::int32_t index) const = 0;
};
