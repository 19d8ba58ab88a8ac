// A sprite that shows one pattern of a catalogue image, steps an animation through its patterns,
// centres the pattern in its own rectangle and can judge hits by opaque pixels. Every actor is one.
#pragma once

#include <cstdint>

#include "sprites/sprite.hpp"
#include "sprites/sprite_image.hpp"

bool ClipRect(TRect& a, const TRect& b);  // a := a ∩ b; whether the result is non-empty
// The remainder with the sign of a, plus n when negative. n 0 gives a back (the wrapping it serves
// would otherwise divide by zero), as FloatMod does.
std::int32_t IntMod(std::int32_t a, std::int32_t n);
double FloatMod(double x, std::int32_t n);

// Whether two patterns have an opaque pixel at the same screen place. Each side: the surface that
// holds its pattern (or null), the pattern's rectangle there, and where its top-left corner is drawn.
// Without a surface on either side the rectangles decide; a region not wholly on its surface is no
// hit (nothing is read outside a surface); surfaces of different depths are a hit.
bool PixelsTouch(const TDirectDrawSurface* surfaceA, const TRect& rectA, std::int32_t xA, std::int32_t yA,
                 const TDirectDrawSurface* surfaceB, const TRect& rectB, std::int32_t xB, std::int32_t yB);
// The plain reading behind it, pixel by pixel: whether a w x h region of a at (ax, ay) and one of
// b at (bx, by) have a non-key pixel at the same place. PixelsTouch uses it unless both surfaces
// have an opacity mask; the answers are the same. Regions must lie on their surfaces.
bool PixelsTouchPlain(const TDirectDrawSurface& a, int ax, int ay, const TDirectDrawSurface& b, int bx, int by, int w,
                      int h);

class TImageSprite : public TSprite {
public:
    explicit TImageSprite(TSprite* parent) : TSprite(parent) {}

    void OnPaint() override;
    void OnStep(std::int32_t lagCount) override;  // advances the animation
    void GetBounds(TRect& rect) const override;
    bool AcceptsHit(TSprite& other) override;

    // Shows image (a catalogue item, not owned) at its own size.
    void SetImage(const SpriteImage* image) {
        Image = image;
        Width = image->Width();
        Height = image->Height();
    }

    std::int32_t FrameIndex() const;
    void DrawRect(TRect& rect) const;

    std::int32_t FrameCount = 0;
    bool FrameLoop = false;
    double FramePos = 0;
    double FrameSpeed = 0;  // frames per millisecond of LagCount; may be negative
    std::int32_t FrameStart = 0;
    const SpriteImage* Image = nullptr;  // a catalogue item; not owned
    bool PixelHit = false;
    bool Wrap = false;
};
