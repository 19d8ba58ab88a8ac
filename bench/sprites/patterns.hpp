// Made-up patterns shaped like the game's (an explosion frame, the fighter, a shot), drawn here
// so the benchmarks need no catalogue, and a plain image holding patterns side by side.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "sprites/sprite_image.hpp"

namespace bench_patterns {

constexpr std::uint32_t kKey = 0xF81F;  // magenta, as the catalogue's keys convert

// A ragged fire ball: opaque inside a wobbling radius, with a few holes.
inline void Explosion(TDirectDrawSurface& s, int left, int w, int h, int seed) {
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, angle = std::atan2(dy, dx);
            const double radius = (0.30 + 0.06 * std::sin(7 * angle + seed) + 0.04 * std::cos(13 * angle)) * w;
            const bool hole = ((x * 7 + y * 13 + seed) % 29) == 0;
            const bool opaque = std::sqrt(dx * dx + dy * dy) < radius && !hole;
            s.SetPixel(left + x, y, opaque ? 0xFC00u + static_cast<std::uint32_t>((x + y) & 31) : kKey);
        }
}

// A fighter from above: a fuselage down the middle and swept wings.
inline void Ship(TDirectDrawSurface& s, int left, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fromMiddle = std::abs(2 * x - w + 1) / 2;
            const bool body = fromMiddle <= 3 + y / 10;
            const bool wings = y > h / 3 && y < h - 6 && fromMiddle < (y - h / 3) * 2;
            s.SetPixel(left + x, y, body || wings ? 0x8410u : kKey);
        }
}

// A round shot.
inline void Shot(TDirectDrawSurface& s, int left, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - (w - 1) / 2.0, dy = y - (h - 1) / 2.0;
            s.SetPixel(left + x, y, dx * dx + dy * dy < w * w / 9.0 ? 0x07E0u : kKey);
        }
}

// Patterns of one size laid out left to right on one 16-bit surface.
class StripImage : public SpriteImage {
public:
    StripImage(int w, int h, int patterns, bool transparent)
        : m_w(w),
          m_h(h),
          m_patterns(patterns),
          m_transparent(transparent),
          m_surface(std::make_unique<TDirectDrawSurface>(w * patterns, h)) {
        m_surface->SetColorKey(kKey);
    }
    std::int32_t Width() const override { return m_w; }
    std::int32_t Height() const override { return m_h; }
    std::int32_t Patterns() const override { return m_patterns; }
    TRect PatternRect(std::int32_t i) const override {
        return i < 0 || i >= m_patterns ? TRect{} : TRect{i * m_w, 0, i * m_w + m_w, m_h};
    }
    const TDirectDrawSurface* PatternSurface(std::int32_t i) const override {
        return i < 0 || i >= m_patterns ? nullptr : m_surface.get();
    }
    void DrawPattern(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y, std::int32_t i) const override {
        if (i >= 0 && i < m_patterns) dest.Draw(x, y, *m_surface, PatternRect(i), m_transparent);
    }
    TDirectDrawSurface& Surface() { return *m_surface; }

private:
    int m_w, m_h, m_patterns;
    bool m_transparent;
    std::unique_ptr<TDirectDrawSurface> m_surface;
};

}  // namespace bench_patterns
