// SDL2_ttf canvas: the embedded face at 96 dpi, blended text without a background (with a halo:
// the glyphs' ink grown by the halo's width in its colour under them), and a small cache of
// rendered lines, since the HUD repeats the same texts tick after tick.
#include "platform/sdl_text_canvas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

std::span<const std::uint8_t> EmbeddedFont();

namespace platform {
namespace {

constexpr int kDpi = 96;                  // the game's screen resolution: 15 pt is 20 px
constexpr std::size_t kCachedLines = 16;  // the HUD needs three per tick; room for changing figures
constexpr int kMostHaloPx = 8;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Ink this faint or fainter still gets a full halo: a thin stroke can be all soft edge.
constexpr float kInkForFullHalo = 1.0F / 3.0F;

// How far a halo of the given width reaches past a line's own surface: its width beyond the glyphs'
// edges, and the soft pixel at its rim.
constexpr int HaloMargin(int widthPx) { return widthPx > 0 ? widthPx + 2 : 0; }

// The line with its halo: every pixel within widthPx of the glyphs' edges is covered in the halo's
// colour (a soft pixel at its rim), the text laid over it with its own coverage. The face's
// outline (TTF_SetFontOutline) would not do: its stroke leaves holes in small shapes such as a
// colon's dots, where the sky showed through, and blending a line onto a transparent surface
// darkens its soft edges a second time.
SurfacePtr WithHalo(SDL_Surface& line, TextColor text, TextColor halo, int widthPx) {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(&line, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) throw std::runtime_error(std::string("text canvas: cannot read a rendered line: ") + SDL_GetError());
    const int margin = HaloMargin(widthPx);
    const int w = argb->w, h = argb->h, outW = w + 2 * margin, outH = h + 2 * margin;
    std::vector<float> ink(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH), 0.0F);
    std::vector<float> under(ink.size(), 0.0F);
    // how much of the halo one pixel of ink lays at each offset: all of it within the width of the
    // glyph's edge (half a pixel beyond the pixel's centre), then a soft pixel
    const int reach = margin, side = 2 * reach + 1;
    std::vector<float> disc(static_cast<std::size_t>(side * side));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const float edge =
                static_cast<float>(widthPx) + 1.5F - std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            disc[static_cast<std::size_t>((dy + reach) * side + dx + reach)] = std::clamp(edge, 0.0F, 1.0F);
        }
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < w; ++x) {
            const float coverage = static_cast<float>(row[x] >> 24) / 255.0F;
            if (coverage <= 0.0F) continue;
            const int ox = x + margin, oy = y + margin;
            ink[static_cast<std::size_t>(oy * outW + ox)] = coverage;
            const float strength = std::min(1.0F, coverage / kInkForFullHalo);
            for (int dy = -reach; dy <= reach; ++dy) {
                const int ty = oy + dy;
                if (ty < 0 || ty >= outH) continue;
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int tx = ox + dx;
                    if (tx < 0 || tx >= outW) continue;
                    float& cover = under[static_cast<std::size_t>(ty * outW + tx)];
                    cover =
                        std::max(cover, strength * disc[static_cast<std::size_t>((dy + reach) * side + dx + reach)]);
                }
            }
        }
    }
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) throw std::runtime_error(std::string("text canvas: cannot make a haloed line: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    // the text over its halo, neither premultiplied: what the blit onto the frame expects
    for (int y = 0; y < outH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * out->pitch);
        for (int x = 0; x < outW; ++x) {
            const float a = ink[static_cast<std::size_t>(y * outW + x)];
            const float b = under[static_cast<std::size_t>(y * outW + x)] * (1.0F - a);
            const float alpha = a + b;
            if (alpha <= 0.0F) {
                row[x] = 0;
                continue;
            }
            auto channel = [&](std::uint8_t t, std::uint8_t u) {
                return static_cast<std::uint32_t>(
                    std::lround((static_cast<float>(t) * a + static_cast<float>(u) * b) / alpha));
            };
            row[x] = static_cast<std::uint32_t>(std::lround(alpha * 255.0F)) << 24 | channel(text.R, halo.R) << 16 |
                     channel(text.G, halo.G) << 8 | channel(text.B, halo.B);
        }
    }
    return out;
}

class TtfCanvas final : public TextCanvas {
public:
    explicit TtfCanvas(TDirectDrawSurface& target) {
        if (target.BitCount() != 16) {
            throw std::runtime_error("text canvas: the back buffer has " + std::to_string(target.BitCount()) +
                                     " bits per pixel, not 16");
        }
        if (TTF_Init() != 0) throw std::runtime_error(std::string("text canvas: TTF_Init failed: ") + TTF_GetError());
        m_target.reset(SDL_CreateRGBSurfaceWithFormatFrom(
            target.Bits(), target.Width(), target.Height(), 16, target.Pitch(), SDL_PIXELFORMAT_RGB565));
        if (!m_target) {
            TTF_Quit();
            throw std::runtime_error(std::string("text canvas: cannot wrap the back buffer: ") + SDL_GetError());
        }
    }
    ~TtfCanvas() override {
        m_lines.clear();
        m_fonts.clear();
        m_target.reset();
        TTF_Quit();
    }

    void SetColor(TextColor color) override { m_color = color; }
    void SetSizePt(int points) override { m_points = points; }
    void SetHalo(TextColor color, int widthPx) override {
        m_halo = color;
        m_haloPx = std::clamp(widthPx, 0, kMostHaloPx);
    }

    void DimFrame(int keepPercent) override {
        const auto keep = static_cast<std::uint32_t>(std::clamp(keepPercent, 0, 100));
        SDL_Surface* t = m_target.get();
        for (int y = 0; y < t->h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(t->pixels) + y * t->pitch);
            for (int x = 0; x < t->w; ++x) {
                const std::uint32_t p = row[x];  // RGB565
                const std::uint32_t r = (p >> 11) * keep / 100, g = (p >> 5 & 63u) * keep / 100,
                                    b = (p & 31u) * keep / 100;
                row[x] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
            }
        }
    }

    void TextOut(int x, int y, std::string_view utf8) override {
        if (utf8.empty()) return;
        SDL_Surface* line = Line(utf8);
        // the halo reaches out past the line on every side; the glyphs stay at (x, y)
        SDL_Rect where{x - HaloMargin(m_haloPx), y - HaloMargin(m_haloPx), 0, 0};
        if (SDL_BlitSurface(line, nullptr, m_target.get(), &where) != 0) {
            throw std::runtime_error(std::string("text canvas: blit failed: ") + SDL_GetError());
        }
    }

    TextExtent TextSize(std::string_view utf8) override {
        int width = 0, height = 0;
        if (TTF_SizeUTF8(Font(), std::string(utf8).c_str(), &width, &height) != 0)
            throw std::runtime_error(std::string("text canvas: cannot measure text: ") + TTF_GetError());
        return {width, height};
    }

    void Release() override {}  // we draw straight into the buffer's pixels: nothing is held

private:
    struct Key {
        int Points;
        std::uint32_t Color;
        std::uint32_t Halo;  // colour, and the width in the top byte
        std::string Text;
        bool operator==(const Key&) const = default;
    };
    struct Cached {
        Key K;
        SurfacePtr Surface;
    };

    // The face at the current size.
    TTF_Font* Font() {
        auto it = m_fonts.find(m_points);
        if (it != m_fonts.end()) return it->second.get();
        const std::span<const std::uint8_t> face = EmbeddedFont();
        SDL_RWops* rw = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
        FontPtr font(rw ? TTF_OpenFontDPIRW(rw, 1, m_points, kDpi, kDpi) : nullptr);
        if (!font) {
            throw std::runtime_error("text canvas: cannot open the embedded font at " + std::to_string(m_points) +
                                     " pt: " + TTF_GetError());
        }
        return m_fonts.emplace(m_points, std::move(font)).first->second.get();
    }

    SDL_Surface* Line(std::string_view utf8) {
        Key key{m_points,
                static_cast<std::uint32_t>(m_color.R << 16 | m_color.G << 8 | m_color.B),
                static_cast<std::uint32_t>(m_haloPx << 24 | m_halo.R << 16 | m_halo.G << 8 | m_halo.B),
                std::string(utf8)};
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            if (it->K == key) {
                m_lines.splice(m_lines.begin(), m_lines, it);  // most recent first
                return m_lines.front().Surface.get();
            }
        }
        const SDL_Color fg{m_color.R, m_color.G, m_color.B, 255};
        SurfacePtr rendered(TTF_RenderUTF8_Blended(Font(), key.Text.c_str(), fg));
        if (!rendered) {
            throw std::runtime_error("text canvas: cannot render \"" + key.Text + "\": " + TTF_GetError());
        }
        if (m_haloPx > 0) rendered = WithHalo(*rendered, m_color, m_halo, m_haloPx);
        m_lines.push_front({std::move(key), std::move(rendered)});
        if (m_lines.size() > kCachedLines) m_lines.pop_back();
        return m_lines.front().Surface.get();
    }

    SurfacePtr m_target;  // the back buffer's pixels, borrowed
    TextColor m_color{};
    TextColor m_halo{};
    int m_haloPx = 0;
    int m_points = 8;
    std::map<int, FontPtr> m_fonts;  // by size in points
    std::list<Cached> m_lines;
};

}  // namespace

std::unique_ptr<TextCanvas> MakeTtfCanvas(TDirectDrawSurface& target) { return std::make_unique<TtfCanvas>(target); }

}  // namespace platform
