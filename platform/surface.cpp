// The drawing surface: a block of pixels we own, with the few operations the sprites and the
// image catalogue need (reading and writing a pixel, filling, keyed and plain clipped copies),
// and the opacity mask that lets the pixel test compare 64 pixels at a time.
#include "platform/surface.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int BytesPerPixel(int bitCount) { return bitCount / 8; }

constexpr int kMaxSideInPixels = 1 << 15;  // far beyond any picture or screen; keeps sizes in range

// Four 16-bit pixels: each one equal to the key shows what was under it, any other shows itself.
std::uint64_t KeyedBlend(std::uint64_t pixels, std::uint64_t under, std::uint16_t key) {
    constexpr std::uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFull, kHigh = 0x8000800080008000ull;
    const std::uint64_t diff = pixels ^ (key * 0x0001000100010001ull);  // a lane of 0 is a key pixel
    const std::uint64_t nonZero = ((diff & kLow15) + kLow15) | diff;    // top bit of a lane: lane != 0
    const std::uint64_t keyLanes = ((~nonZero & kHigh) >> 15) * 0xFFFF;
    return (pixels & ~keyLanes) | (under & keyLanes);
}

}  // namespace

TDirectDrawSurface::TDirectDrawSurface(int width, int height, int bitCount)
    : m_width(width), m_height(height), m_bitCount(bitCount), m_pitch(0) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        throw std::runtime_error("surface: bit count " + std::to_string(bitCount) + " is not one of 8, 16, 24, 32");
    if (width < 0 || height < 0 || width > kMaxSideInPixels || height > kMaxSideInPixels)
        throw std::runtime_error("surface: size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is outside 0.." + std::to_string(kMaxSideInPixels));
    m_pitch = width * BytesPerPixel(bitCount);
    m_bits.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(height), 0);
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
    const std::uint8_t* p = m_bits.data() + static_cast<std::ptrdiff_t>(y) * m_pitch +
                            static_cast<std::ptrdiff_t>(x) * BytesPerPixel(m_bitCount);
    switch (m_bitCount) {
        case 8: return p[0];
        case 16: return static_cast<std::uint32_t>(p[0] | p[1] << 8);
        default: return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);  // 24, and 32 without its top byte
    }
}

void TDirectDrawSurface::SetPixel(int x, int y, std::uint32_t value) {
    std::uint8_t* p = m_bits.data() + static_cast<std::ptrdiff_t>(y) * m_pitch +
                      static_cast<std::ptrdiff_t>(x) * BytesPerPixel(m_bitCount);
    for (int i = 0; i < BytesPerPixel(m_bitCount); ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    m_maskStale = true;
}

void TDirectDrawSurface::Fill(std::uint32_t value) {
    const int bytes = BytesPerPixel(m_bitCount);
    std::uint8_t pixel[4];
    for (int i = 0; i < bytes; ++i) pixel[i] = static_cast<std::uint8_t>(value >> (8 * i));
    if (bytes == 1 || std::all_of(pixel + 1, pixel + bytes, [&](std::uint8_t b) { return b == pixel[0]; })) {
        std::fill(m_bits.begin(), m_bits.end(), pixel[0]);  // clearing to black is the common case
    } else {
        for (std::size_t i = 0; i < m_bits.size(); i += static_cast<std::size_t>(bytes))
            std::memcpy(&m_bits[i], pixel, static_cast<std::size_t>(bytes));
    }
    m_maskStale = true;
}

void TDirectDrawSurface::SetColorKey(std::uint32_t key) {
    m_colorKey = key;
    m_maskStale = true;
}

bool TDirectDrawSurface::Clip(int x, int y, const TDirectDrawSurface& src, TRect srcRect, Region& out) const {
    if (m_bitCount != 16 || src.m_bitCount != 16)
        throw std::runtime_error("surface: drawing needs 16-bit surfaces (got " + std::to_string(src.m_bitCount) +
                                 " onto " + std::to_string(m_bitCount) + ")");
    // 64-bit so that no position a sprite can reach overflows while clipping
    std::int64_t left = srcRect.Left, top = srcRect.Top, right = srcRect.Right, bottom = srcRect.Bottom;
    std::int64_t dx = x, dy = y;
    if (left < 0) {
        dx -= left;
        left = 0;
    }  // clip to the source, moving the destination along
    if (top < 0) {
        dy -= top;
        top = 0;
    }
    right = std::min<std::int64_t>(right, src.m_width);
    bottom = std::min<std::int64_t>(bottom, src.m_height);
    if (dx < 0) {
        left -= dx;
        dx = 0;
    }  // then to this surface
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    out = Region{left,
                 top,
                 dx,
                 dy,
                 std::min<std::int64_t>(right - left, m_width - dx),
                 std::min<std::int64_t>(bottom - top, m_height - dy)};
    return out.W > 0 && out.H > 0;
}

void TDirectDrawSurface::Draw(int x, int y, const TDirectDrawSurface& src, TRect srcRect, bool useKey) {
    Region r;
    if (!Clip(x, y, src, srcRect, r)) return;
    const std::int64_t left = r.Left, top = r.Top, dx = r.Dx, dy = r.Dy, w = r.W, h = r.H;

    m_maskStale = true;
    const auto key = static_cast<std::uint16_t>(src.m_colorKey);
    for (std::int64_t row = 0; row < h; ++row) {
        std::uint8_t* outRow = m_bits.data() + (dy + row) * m_pitch + dx * 2;
        const std::uint8_t* inRow = src.m_bits.data() + (top + row) * src.m_pitch + left * 2;
        if (!useKey) {
            std::memmove(outRow, inRow, static_cast<std::size_t>(w) * 2);
            continue;
        }
        // eight pixels at a time where the processor has SSE2, then four in one 64-bit word,
        // then the rest one by one; all without branching on the pixels
        std::int64_t i = 0;
#if defined(__SSE2__)
        const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
        for (; i + 8 <= w; i += 8) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inRow + i * 2));
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outRow + i * 2));
            const __m128i isKey = _mm_cmpeq_epi16(pixels, keys);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outRow + i * 2),
                             _mm_or_si128(_mm_and_si128(isKey, under), _mm_andnot_si128(isKey, pixels)));
        }
#endif
        for (; i + 4 <= w; i += 4) {
            std::uint64_t pixels, under;
            std::memcpy(&pixels, inRow + i * 2, 8);
            std::memcpy(&under, outRow + i * 2, 8);
            const std::uint64_t shown = KeyedBlend(pixels, under, key);
            std::memcpy(outRow + i * 2, &shown, 8);
        }
        for (; i < w; ++i) {
            std::uint16_t pixel, under;
            std::memcpy(&pixel, inRow + i * 2, 2);
            std::memcpy(&under, outRow + i * 2, 2);
            const std::uint16_t shown = pixel == key ? under : pixel;
            std::memcpy(outRow + i * 2, &shown, 2);
        }
    }
}

// Each channel is moved to the top of its 16-bit lane, so an unsigned saturating add clips it at
// its own full value; the lower bits it then carries are masked off.
void TDirectDrawSurface::DrawAdding(int x, int y, const TDirectDrawSurface& src, TRect srcRect) {
    Region r;
    if (!Clip(x, y, src, srcRect, r)) return;
    m_maskStale = true;
    const auto key = static_cast<std::uint16_t>(src.m_colorKey);
    for (std::int64_t row = 0; row < r.H; ++row) {
        std::uint8_t* outRow = m_bits.data() + (r.Dy + row) * m_pitch + r.Dx * 2;
        const std::uint8_t* inRow = src.m_bits.data() + (r.Top + row) * src.m_pitch + r.Left * 2;
        std::int64_t i = 0;
#if defined(__SSE2__)
        const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
        const __m128i red = _mm_set1_epi16(static_cast<short>(0xF800)), green = _mm_set1_epi16(0x07E0),
                      blue = _mm_set1_epi16(0x001F);
        for (; i + 8 <= r.W; i += 8) {
            __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inRow + i * 2));
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outRow + i * 2));
            pixels = _mm_andnot_si128(_mm_cmpeq_epi16(pixels, keys), pixels);
            const __m128i r5 =
                _mm_and_si128(_mm_adds_epu16(_mm_and_si128(pixels, red), _mm_and_si128(under, red)), red);
            const __m128i g6 = _mm_adds_epu16(_mm_slli_epi16(_mm_and_si128(pixels, green), 5),
                                              _mm_slli_epi16(_mm_and_si128(under, green), 5));
            const __m128i b5 = _mm_adds_epu16(_mm_slli_epi16(_mm_and_si128(pixels, blue), 11),
                                              _mm_slli_epi16(_mm_and_si128(under, blue), 11));
            const __m128i sum =
                _mm_or_si128(r5, _mm_or_si128(_mm_and_si128(_mm_srli_epi16(g6, 5), green), _mm_srli_epi16(b5, 11)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outRow + i * 2), sum);
        }
#endif
        for (; i < r.W; ++i) {
            std::uint16_t pixel, under;
            std::memcpy(&pixel, inRow + i * 2, 2);
            std::memcpy(&under, outRow + i * 2, 2);
            if (pixel == key) continue;
            const int r5 = std::min(31, (pixel >> 11) + (under >> 11));
            const int g6 = std::min(63, ((pixel >> 5) & 63) + ((under >> 5) & 63));
            const int b5 = std::min(31, (pixel & 31) + (under & 31));
            const auto shown = static_cast<std::uint16_t>(r5 << 11 | g6 << 5 | b5);
            std::memcpy(outRow + i * 2, &shown, 2);
        }
    }
}

void TDirectDrawSurface::PrepareOpacityMask() {
    m_maskWanted = true;
    m_maskStale = true;
}

void TDirectDrawSurface::RebuildMask() const {
    m_maskWordsPerRow = (m_width + 63) / 64 + 1;
    m_mask.assign(static_cast<std::size_t>(m_maskWordsPerRow) * static_cast<std::size_t>(m_height), 0);
    for (int y = 0; y < m_height; ++y) {
        std::uint64_t* row = &m_mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_maskWordsPerRow)];
        for (int x = 0; x < m_width; ++x)
            if (Pixel(x, y) != m_colorKey) row[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
    m_maskStale = false;
}

const std::uint64_t* TDirectDrawSurface::MaskRow(int y) const {
    if (m_maskStale) RebuildMask();
    return &m_mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_maskWordsPerRow)];
}

namespace {

// 64 mask bits starting at pixel x of a row; bits past the row's end read as 0 (the spare word).
std::uint64_t BitsAt(const std::uint64_t* row, int x) {
    const int word = x >> 6, shift = x & 63;
    // the next word's share in two steps, so a shift of 0 takes none of it without a branch
    return row[word] >> shift | (row[word + 1] << 1) << (63 - shift);
}

}  // namespace

bool TDirectDrawSurface::MasksTouch(const TDirectDrawSurface& a, int ax, int ay, const TDirectDrawSurface& b, int bx,
                                    int by, int w, int h) {
    if (!a.m_maskWanted || !b.m_maskWanted)
        throw std::runtime_error("surface: MasksTouch needs both surfaces to have an opacity mask");
    if (w <= 0 || h <= 0) return false;
    const std::uint64_t* rowA = a.MaskRow(ay);
    const std::uint64_t* rowB = b.MaskRow(by);
    const auto strideA = static_cast<std::ptrdiff_t>(a.m_maskWordsPerRow);
    const auto strideB = static_cast<std::ptrdiff_t>(b.m_maskWordsPerRow);
    const std::uint64_t lastChunk = (w & 63) == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (w & 63)) - 1;
    const int fullChunks = (w - 1) / 64;  // chunks before the last one
    for (int row = 0; row < h; ++row, rowA += strideA, rowB += strideB) {
        for (int c = 0; c < fullChunks; ++c)
            if ((BitsAt(rowA, ax + c * 64) & BitsAt(rowB, bx + c * 64)) != 0) return true;
        if ((BitsAt(rowA, ax + fullChunks * 64) & BitsAt(rowB, bx + fullChunks * 64) & lastChunk) != 0) return true;
    }
    return false;
}
