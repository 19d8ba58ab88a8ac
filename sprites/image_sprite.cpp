// Image sprites: animation through an image's patterns, the pattern centred in the sprite's
// rectangle, optional wrapping around the surface, and the pixel-exact hit test.
#include "sprites/image_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

bool ClipRect(TRect& a, const TRect& b) {
    a.Left = IntMax(a.Left, b.Left);
    a.Top = IntMax(a.Top, b.Top);
    a.Right = IntMin(a.Right, b.Right);
    a.Bottom = IntMin(a.Bottom, b.Bottom);
    return a.Left < a.Right && a.Top < a.Bottom;
}

std::int32_t IntMod(std::int32_t a, std::int32_t n) {
    // a zero divisor would stop the game with a division fault; like FloatMod, leave a as it is.
    // -1 divides everything (and the smallest integer by -1 would overflow)
    if (n == 0) return a;
    if (n == -1) return 0;
    std::int32_t r = a % n;
    if (r < 0) r = WrapAdd(r, n);
    return r;
}

double FloatMod(double x, std::int32_t n) {
    if (n == 0) return x;
    const double quotient = x / n;
    std::int64_t t = 0;  // truncated toward zero; held at the 64-bit ends rather than overflowing
    if (std::isnan(quotient))
        t = 0;
    else if (quotient >= 9223372036854775807.0)
        t = std::numeric_limits<std::int64_t>::max();
    else if (quotient <= -9223372036854775808.0)
        t = std::numeric_limits<std::int64_t>::min();
    else
        t = static_cast<std::int64_t>(quotient);
    double r = x - static_cast<double>(t) * n;
    if (r < 0) r = r + n;
    return r;
}

namespace {

// Where a pattern region lies on its surface; false when it is not wholly on it, which is when
// locking it would fail.
bool RegionOnSurface(const TDirectDrawSurface& surface, std::int64_t left, std::int64_t top, std::int64_t w,
                     std::int64_t h) {
    return w >= 0 && h >= 0 && left >= 0 && top >= 0 && left + w <= surface.Width() && top + h <= surface.Height();
}

// The geometry of the pixel test is done in 64 bits: with 32-bit places and sizes nothing
// overflows, so far-apart or inverted rectangles get the answer their values give.
struct Rect64 {
    std::int64_t Left, Top, Right, Bottom;
};

bool Overlap64(const Rect64& a, const Rect64& b) {
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

Rect64 Clip64(Rect64 a, const Rect64& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

}  // namespace

bool PixelsTouch(const TDirectDrawSurface* surfaceA, const TRect& rectA, std::int32_t xA, std::int32_t yA,
                 const TDirectDrawSurface* surfaceB, const TRect& rectB, std::int32_t xB, std::int32_t yB) {
    const std::int64_t wA = std::int64_t{rectA.Right} - rectA.Left, hA = std::int64_t{rectA.Bottom} - rectA.Top;
    const std::int64_t wB = std::int64_t{rectB.Right} - rectB.Left, hB = std::int64_t{rectB.Bottom} - rectB.Top;
    const std::int64_t dx = std::int64_t{xB} - xA, dy = std::int64_t{yB} - yA;

    const bool result = Overlap64({0, 0, wA, hA}, {dx, dy, dx + wB, dy + hB});
    if (surfaceA == nullptr || surfaceB == nullptr) return result;
    if (!result) return false;

    const std::int64_t ax0 = std::max<std::int64_t>(dx, 0), ay0 = std::max<std::int64_t>(dy, 0);
    const std::int64_t bx0 = std::max<std::int64_t>(-dx, 0), by0 = std::max<std::int64_t>(-dy, 0);
    const Rect64 overlapA = Clip64({ax0, ay0, ax0 + wA, ay0 + hA}, {0, 0, wA, hA});
    const Rect64 overlapB = Clip64({bx0, by0, bx0 + wB, by0 + hB}, {0, 0, wB, hB});
    const std::int64_t w = std::min(overlapA.Right - overlapA.Left, overlapB.Right - overlapB.Left);
    const std::int64_t h = std::min(overlapA.Bottom - overlapA.Top, overlapB.Bottom - overlapB.Top);

    // the regions on the surfaces; a region not wholly on its surface cannot be locked: no hit
    const std::int64_t leftA = rectA.Left + overlapA.Left, topA = rectA.Top + overlapA.Top;
    const std::int64_t leftB = rectB.Left + overlapB.Left, topB = rectB.Top + overlapB.Top;
    if (!RegionOnSurface(*surfaceA, leftA, topA, w, h) || !RegionOnSurface(*surfaceB, leftB, topB, w, h)) return false;

    if (surfaceA->BitCount() != surfaceB->BitCount()) return true;

    const auto ax = static_cast<int>(leftA), ay = static_cast<int>(topA);
    const auto bx = static_cast<int>(leftB), by = static_cast<int>(topB);
    if (surfaceA->HasOpacityMask() && surfaceB->HasOpacityMask())
        return TDirectDrawSurface::MasksTouch(
            *surfaceA, ax, ay, *surfaceB, bx, by, static_cast<int>(w), static_cast<int>(h));
    return PixelsTouchPlain(*surfaceA, ax, ay, *surfaceB, bx, by, static_cast<int>(w), static_cast<int>(h));
}

bool PixelsTouchPlain(const TDirectDrawSurface& a, int ax, int ay, const TDirectDrawSurface& b, int bx, int by, int w,
                      int h) {
    const std::uint32_t keyA = a.ColorKey(), keyB = b.ColorKey();
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            if (a.Pixel(ax + column, ay + row) != keyA && b.Pixel(bx + column, by + row) != keyB) return true;
    return false;
}

void TImageSprite::OnStep(std::int32_t lagCount) {
    FramePos = FramePos + lagCount * FrameSpeed;
    if (FrameLoop) {
        FramePos = FrameCount > 0 ? FloatMod(FramePos, FrameCount) : 0;
    } else {
        if (FramePos >= FrameCount) {
            FramePos = FrameCount - 1;
            FrameSpeed = 0;
        }
        if (FramePos < 0) {
            FramePos = 0;
            FrameSpeed = 0;
        }
    }
}

std::int32_t TImageSprite::FrameIndex() const { return WrapAdd(FrameStart, TruncToInt32(FramePos)); }

void TImageSprite::GetBounds(TRect& rect) const {
    std::int32_t left = TruncToInt32(WorldX());
    std::int32_t top = TruncToInt32(WorldY());
    if (Wrap && Engine != nullptr) {
        const TRect& surface = Engine->SurfaceBounds;
        const std::int32_t spanX = WrapAdd(surface.Right, Width);
        const std::int32_t spanY = WrapAdd(surface.Bottom, Height);
        left = IntMod(left, spanX);
        top = IntMod(top, spanY);
        if (left > surface.Right) left = WrapSub(left, spanX);
        if (top > surface.Bottom) top = WrapSub(top, spanY);
    }
    rect = Bounds(left, top, Width, Height);
}

void TImageSprite::DrawRect(TRect& rect) const {
    GetBounds(rect);
    // a sprite without an image has nothing to centre: its pattern counts as 0 x 0
    const std::int32_t imageWidth = Image != nullptr ? Image->Width() : 0;
    const std::int32_t imageHeight = Image != nullptr ? Image->Height() : 0;
    const auto shiftX = static_cast<std::int32_t>((std::int64_t{Width} - imageWidth) / 2);
    const auto shiftY = static_cast<std::int32_t>((std::int64_t{Height} - imageHeight) / 2);
    // the size is the sprite's own: far out, Right - Left of the wrapped bounds would overflow
    rect = Bounds(WrapAdd(rect.Left, shiftX), WrapAdd(rect.Top, shiftY), Width, Height);
}

void TImageSprite::OnPaint() {
    // without an image or a surface there is nothing to draw with or on
    if (Image == nullptr || Engine == nullptr || Engine->Surface == nullptr) return;
    TRect rect;
    DrawRect(rect);
    Image->DrawPattern(*Engine->Surface, rect.Left, rect.Top, FrameIndex());
}

namespace {

struct PatternView {
    const TDirectDrawSurface* surface = nullptr;
    TRect rect{};
};

// An image sprite's current pattern for the pixel test; no image counts as a pattern outside
// the image: no surface and the empty rectangle.
PatternView CurrentPattern(const TImageSprite& sprite) {
    if (sprite.Image == nullptr) return {};
    const std::int32_t index = sprite.FrameIndex();
    return {sprite.Image->PatternSurface(index), sprite.Image->PatternRect(index)};
}

}  // namespace

bool TImageSprite::AcceptsHit(TSprite& other) {
    auto* otherImage = dynamic_cast<TImageSprite*>(&other);
    if (otherImage == nullptr || !PixelHit) return true;
    TRect ownRect, otherRect;
    DrawRect(ownRect);
    otherImage->DrawRect(otherRect);
    const PatternView own = CurrentPattern(*this);
    const PatternView theirs = CurrentPattern(*otherImage);
    return PixelsTouch(
        own.surface, own.rect, ownRect.Left, ownRect.Top, theirs.surface, theirs.rect, otherRect.Left, otherRect.Top);
}
