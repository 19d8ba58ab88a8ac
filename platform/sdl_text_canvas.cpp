// SDL2_ttf canvas: the embedded face at 96 dpi, blended text without a background (with a halo:
// the face's outline in the halo's colour under it), and a small cache of rendered lines, since
// the HUD repeats the same texts tick after tick.
#include "platform/sdl_text_canvas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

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
                const std::uint32_t r = (p >> 11) * keep / 100, g = (p >> 5 & 63u) * keep / 100, b = (p & 31u) * keep / 100;
                row[x] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
            }
        }
    }

    void TextOut(int x, int y, std::string_view utf8) override {
        if (utf8.empty()) return;
        SDL_Surface* line = Line(utf8);
        // the halo reaches out by its width on every side; the glyphs stay at (x, y)
        SDL_Rect where{x - m_haloPx, y - m_haloPx, 0, 0};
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

    // The face at the current size; with an outline width, the face that draws the outline.
    TTF_Font* Font(int outlinePx = 0) {
        auto it = m_fonts.find({m_points, outlinePx});
        if (it != m_fonts.end()) return it->second.get();
        const std::span<const std::uint8_t> face = EmbeddedFont();
        SDL_RWops* rw = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
        FontPtr font(rw ? TTF_OpenFontDPIRW(rw, 1, m_points, kDpi, kDpi) : nullptr);
        if (!font) {
            throw std::runtime_error("text canvas: cannot open the embedded font at " + std::to_string(m_points) +
                                     " pt: " + TTF_GetError());
        }
        TTF_SetFontOutline(font.get(), outlinePx);
        return m_fonts.emplace(std::pair{m_points, outlinePx}, std::move(font)).first->second.get();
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
        if (m_haloPx > 0) {
            const SDL_Color halo{m_halo.R, m_halo.G, m_halo.B, 255};
            SurfacePtr under(TTF_RenderUTF8_Blended(Font(m_haloPx), key.Text.c_str(), halo));
            if (!under) {
                throw std::runtime_error("text canvas: cannot render the halo of \"" + key.Text + "\": " +
                                         TTF_GetError());
            }
            // the outlined face's glyphs are the plain ones grown by the width on every side
            SDL_Rect at{m_haloPx, m_haloPx, 0, 0};
            if (SDL_BlitSurface(rendered.get(), nullptr, under.get(), &at) != 0) {
                throw std::runtime_error(std::string("text canvas: blit failed: ") + SDL_GetError());
            }
            rendered = std::move(under);
        }
        m_lines.push_front({std::move(key), std::move(rendered)});
        if (m_lines.size() > kCachedLines) m_lines.pop_back();
        return m_lines.front().Surface.get();
    }

    SurfacePtr m_target;  // the back buffer's pixels, borrowed
    TextColor m_color{};
    TextColor m_halo{};
    int m_haloPx = 0;
    int m_points = 8;
    std::map<std::pair<int, int>, FontPtr> m_fonts;  // by size and outline width
    std::list<Cached> m_lines;
};

}  // namespace

std::unique_ptr<TextCanvas> MakeTtfCanvas(TDirectDrawSurface& target) { return std::make_unique<TtfCanvas>(target); }

}  // namespace platform
