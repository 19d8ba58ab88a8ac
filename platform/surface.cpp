// The drawing surface: a block of pixels we own, with the few operations the sprites and the
// image catalogue need (reading and writing a pixel, filling, keyed and plain clipped copies).
#include "platform/surface.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int BytesPerPixel(int bitCount) { return bitCount / 8; }

}  // namespace

TDirectDrawSurface::TDirectDrawSurface(int width, int height, int bitCount)
    : m_width(width), m_height(height), m_bitCount(bitCount), m_pitch(0) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        throw std::runtime_error("surface: bit count " + std::to_string(bitCount) +
                                 " is not one of 8, 16, 24, 32");
    if (width < 0 || height < 0)
        throw std::runtime_error("surface: size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " is negative");
    m_pitch = width * BytesPerPixel(bitCount);
    m_bits.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(height), 0);
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
    const std::uint8_t* p = m_bits.data() + static_cast<std::ptrdiff_t>(y) * m_pitch +
                            static_cast<std::ptrdiff_t>(x) * BytesPerPixel(m_bitCount);
    switch (m_bitCount) {
        case 8: return p[0];
        case 16: return static_cast<std::uint32_t>(p[0] | p[1] << 8);
        case 24: return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
        default: return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);  // top byte cleared
    }
}

void TDirectDrawSurface::SetPixel(int x, int y, std::uint32_t value) {
    std::uint8_t* p = m_bits.data() + static_cast<std::ptrdiff_t>(y) * m_pitch +
                      static_cast<std::ptrdiff_t>(x) * BytesPerPixel(m_bitCount);
    for (int i = 0; i < BytesPerPixel(m_bitCount); ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void TDirectDrawSurface::Fill(std::uint32_t value) {
    if (m_bitCount == 8) {
        std::fill(m_bits.begin(), m_bits.end(), static_cast<std::uint8_t>(value));
        return;
    }
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) SetPixel(x, y, value);
}

void TDirectDrawSurface::SetColorKey(std::uint32_t key) { m_colorKey = key; }

void TDirectDrawSurface::Draw(int x, int y, const TDirectDrawSurface& src, TRect srcRect, bool useKey) {
    if (m_bitCount != 16 || src.m_bitCount != 16)
        throw std::runtime_error("surface: drawing needs 16-bit surfaces (got " + std::to_string(src.m_bitCount) +
                                 " onto " + std::to_string(m_bitCount) + ")");
    // clip the source rect to the source surface, moving the destination with it
    if (srcRect.Left < 0) { x -= srcRect.Left; srcRect.Left = 0; }
    if (srcRect.Top < 0) { y -= srcRect.Top; srcRect.Top = 0; }
    srcRect.Right = std::min(srcRect.Right, src.m_width);
    srcRect.Bottom = std::min(srcRect.Bottom, src.m_height);
    // then the destination to this surface
    if (x < 0) { srcRect.Left -= x; x = 0; }
    if (y < 0) { srcRect.Top -= y; y = 0; }
    const int w = std::min(srcRect.Right - srcRect.Left, m_width - x);
    const int h = std::min(srcRect.Bottom - srcRect.Top, m_height - y);
    if (w <= 0 || h <= 0) return;

    const auto key = static_cast<std::uint16_t>(src.m_colorKey);
    for (int row = 0; row < h; ++row) {
        std::uint16_t* out = reinterpret_cast<std::uint16_t*>(m_bits.data() +
                             static_cast<std::ptrdiff_t>(y + row) * m_pitch) + x;
        const std::uint16_t* in = reinterpret_cast<const std::uint16_t*>(src.m_bits.data() +
                                  static_cast<std::ptrdiff_t>(srcRect.Top + row) * src.m_pitch) + srcRect.Left;
        if (!useKey) {
            std::memcpy(out, in, static_cast<std::size_t>(w) * 2);
        } else {
            for (int i = 0; i < w; ++i)
                if (in[i] != key) out[i] = in[i];
        }
    }
}
