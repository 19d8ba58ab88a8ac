// The drawing surface every picture lives on: the back buffer and each image's pattern surfaces.
// A plain block of pixels that we own, so sprites, images and tests need no device to draw.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom lie one past the last pixel
    friend bool operator==(const TRect&, const TRect&) = default;
};

// RGB565, the display's pixel format: a colour (r, g, b) converts to (r>>3)<<11 | (g>>2)<<5 | (b>>3).
constexpr std::uint16_t ToRgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

class TDirectDrawSurface {
public:
    // bitCount is 16 for every surface the game makes; 8, 24 and 32 exist so the pixel test's
    // rules for other depths can be exercised. Pixels start at 0 (black).
    TDirectDrawSurface(int width, int height, int bitCount = 16);
    TDirectDrawSurface(const TDirectDrawSurface&) = delete;
    TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const { return m_bitCount; }
    int Pitch() const { return m_pitch; }  // bytes per row
    // Writing through Bits() makes the opacity mask stale: take the pointer, write, let it go.
    std::uint8_t* Bits() {
        m_maskStale = true;
        return m_bits.data();
    }
    const std::uint8_t* Bits() const { return m_bits.data(); }

    // A pixel's value as the pixel test reads it (16: the little-endian word, 24: three bytes,
    // first lowest, 32: the word with its top byte cleared). No bounds check: callers clip.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t value);

    void Fill(std::uint32_t value);  // the whole surface

    // The source colour key (its low value); the pixel test reads it whether or not drawing uses it.
    void SetColorKey(std::uint32_t key);
    std::uint32_t ColorKey() const { return m_colorKey; }

    // Copies src's rect to (x, y), clipped to both surfaces; with useKey, source pixels equal to
    // src's colour key are skipped. Both surfaces must be 16-bit.
    void Draw(int x, int y, const TDirectDrawSurface& src, TRect srcRect, bool useKey);
    // The same clipped copy, but each shown pixel adds its light to what lies under it, channel by
    // channel, clipped at full (key pixels add nothing): a glow that can only brighten.
    void DrawAdding(int x, int y, const TDirectDrawSurface& src, TRect srcRect);

    // Opacity mask for the pixel test: one bit per pixel (set where the pixel differs from the
    // colour key), 64 pixels to a word. A surface opts in with PrepareOpacityMask() (the image
    // list does so for its pattern surfaces; the back buffer never does). From then on the mask
    // follows the pixels: SetPixel, Fill, SetColorKey, Draw into the surface and the writable
    // Bits() mark it stale, and the next question rebuilds it. Any bit depth.
    void PrepareOpacityMask();
    bool HasOpacityMask() const { return m_maskWanted; }

    // Whether a w x h region of a at (ax, ay) and one of b at (bx, by) have an opaque pixel at
    // the same place, answered by AND-ing mask words. Both surfaces must have a mask; the regions
    // must lie inside their surfaces (the caller checks, as it would before locking them).
    static bool MasksTouch(const TDirectDrawSurface& a, int ax, int ay, const TDirectDrawSurface& b, int bx, int by,
                           int w, int h);

private:
    struct Region {
        std::int64_t Left = 0, Top = 0, Dx = 0, Dy = 0, W = 0, H = 0;  // source corner, destination corner, size
    };
    // src's rect at (x, y), clipped to both surfaces; false when nothing is left. Both must be 16-bit.
    bool Clip(int x, int y, const TDirectDrawSurface& src, TRect srcRect, Region& out) const;
    const std::uint64_t* MaskRow(int y) const;  // rebuilds a stale mask first
    void RebuildMask() const;

    int m_width;
    int m_height;
    int m_bitCount;
    int m_pitch;
    std::uint32_t m_colorKey = 0;
    std::vector<std::uint8_t> m_bits;
    bool m_maskWanted = false;
    // rebuilt lazily by the pixel test, which sees surfaces as const
    mutable bool m_maskStale = true;
    mutable int m_maskWordsPerRow = 0;  // one spare zero word per row, so reads at any bit offset stay inside
    mutable std::vector<std::uint64_t> m_mask;
};
