// Drawing helpers for the art generator: an RGB canvas that remembers which pixels are painted,
// coordinate-hash noise that repeats with a chosen period, and a tiny flat-shaded polygon model.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    static Rgb From(double r, double g, double b) {
        auto c = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
        return Rgb{c(r), c(g), c(b)};
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgb::From(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

inline Rgb Shade(Rgb c, double k) { return Rgb::From(c.r * k, c.g * k, c.b * k); }

inline std::uint16_t To565(Rgb c) {
    return static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// A visible colour must never land on the key's RGB565 value, or it would turn into a hole.
inline Rgb AwayFromKey(Rgb c, Rgb key) {
    if (To565(c) != To565(key)) return c;
    auto step = [](std::uint8_t v) { return static_cast<std::uint8_t>(v >= 128 ? v - 12 : v + 12); };
    // move the channel with most room, which keeps the hue close
    c.g = step(c.g);
    return c;
}

inline std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in [0, 1] summed over octaves, periodic in x with `periodX` and in y with
// `periodY` (both multiples of the coarsest cell), so a picture made of it tiles.
inline double PeriodicNoise(int x, int y, int periodX, int periodY, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 0, amp = 1;
    int cells = 4;
    for (int o = 0; o < octaves; ++o, cells *= 2, amp *= 0.5) {
        const double fx = static_cast<double>(x) * cells / periodX;
        const double fy = static_cast<double>(y) * cells / periodY;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const double tx = fx - x0, ty = fy - y0;
        auto at = [&](int cx, int cy) {
            const std::uint32_t wx = static_cast<std::uint32_t>(((cx % cells) + cells) % cells);
            const std::uint32_t wy = static_cast<std::uint32_t>(((cy % cells) + cells) % cells);
            return (Hash(wx * 7919u + wy, seed + static_cast<std::uint32_t>(o) * 101u) & 0xFFFF) / 65535.0;
        };
        const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
        const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
        sum += amp * (top + (bottom - top) * sy);
        weight += amp;
    }
    return sum / weight;
}

class Canvas {
public:
    Canvas(int width, int height)
        : m_width(width),
          m_height(height),
          m_pixels(static_cast<std::size_t>(width * height)),
          m_opaque(static_cast<std::size_t>(width * height), false) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgb At(int x, int y) const { return m_pixels[Index(x, y)]; }
    bool Opaque(int x, int y) const { return m_opaque[Index(x, y)]; }
    void Set(int x, int y, Rgb c) {
        m_pixels[Index(x, y)] = c;
        m_opaque[Index(x, y)] = true;
    }
    void Paint(int x, int y, Rgb c) {  // clipped
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) Set(x, y, c);
    }
    void Blit(const Canvas& src, int ox, int oy) {
        for (int y = 0; y < src.Height(); ++y)
            for (int x = 0; x < src.Width(); ++x)
                if (src.Opaque(x, y)) Paint(ox + x, oy + y, src.At(x, y));
    }
    // Unpainted pixels become exactly the key; painted ones are kept off the key's RGB565 value.
    void Finish(Rgb key) {
        for (std::size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = m_opaque[i] ? AwayFromKey(m_pixels[i], key) : key;
    }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * m_width + x); }
    int m_width, m_height;
    std::vector<Rgb> m_pixels;
    std::vector<bool> m_opaque;
};

struct Palette3 {
    Rgb Hull, Wing, Trim;
};

struct Vec3 {
    double x, y, z;
};

// Flat polygons in model space (x right, y toward the tail, z up), rolled about the long axis,
// turned in the plane, seen from straight above, lit from the upper left and painted back to front.
// `scale` enlarges the whole model evenly (the icons draw the ship several times its game size).
class Model {
public:
    void Add(std::vector<Vec3> points, Rgb colour, bool glows = false) {
        m_polys.push_back({std::move(points), colour, glows});
    }

    void Render(Canvas& c, double cx, double cy, double roll, double turn, double scale = 1.0) const {
        struct Placed {
            std::vector<Vec3> pts;
            Rgb colour;
            double depth;
        };
        std::vector<Placed> placed;
        const Vec3 light = Normalised({-0.45, -0.55, 0.7});
        for (const Poly& p : m_polys) {
            Placed q{{}, p.colour, 0};
            for (const Vec3& v : p.points) {
                const double x1 = v.x * std::cos(roll) + v.z * std::sin(roll);
                const double z1 = -v.x * std::sin(roll) + v.z * std::cos(roll);
                const double x2 = x1 * std::cos(turn) - v.y * std::sin(turn);
                const double y2 = x1 * std::sin(turn) + v.y * std::cos(turn);
                q.pts.push_back({x2 * scale, y2 * scale, z1 * scale});
                q.depth += z1;
            }
            q.depth /= static_cast<double>(q.pts.size());
            if (!p.glows && q.pts.size() >= 3) {
                const Vec3 a = q.pts[0], b = q.pts[1], d = q.pts[2];
                Vec3 n = Normalised(Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {d.x - a.x, d.y - a.y, d.z - a.z}));
                if (n.z < 0) n = {-n.x, -n.y, -n.z};
                const double lit = 0.45 + 0.75 * std::max(0.0, n.x * light.x + n.y * light.y + n.z * light.z);
                q.colour = Shade(p.colour, lit);
            }
            placed.push_back(std::move(q));
        }
        std::stable_sort(
            placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
        for (const Placed& q : placed) {
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (const Vec3& v : q.pts) {
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            }
            for (int y = static_cast<int>(std::floor(cy + minY)); y <= static_cast<int>(std::ceil(cy + maxY)); ++y)
                for (int x = static_cast<int>(std::floor(cx + minX)); x <= static_cast<int>(std::ceil(cx + maxX)); ++x)
                    if (Inside(q.pts, x + 0.5 - cx, y + 0.5 - cy)) c.Paint(x, y, q.colour);
        }
    }

private:
    struct Poly {
        std::vector<Vec3> points;
        Rgb colour;
        bool glows;
    };
    static Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    static Vec3 Normalised(Vec3 v) {
        const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
    }
    static bool Inside(const std::vector<Vec3>& pts, double x, double y) {
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                in = !in;
        }
        return in;
    }
    std::vector<Poly> m_polys;
};

}  // namespace art
