// The SDL2_ttf canvas writes the HUD onto the RGB565 back buffer: blue at the top left, green at the
// bottom right, nothing filled behind the text, and the same pixels from its line cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "game/pause_menu.hpp"
#include "media/translation.hpp"
#include "platform/sdl_text_canvas.hpp"
#include "platform/surface.hpp"

namespace {

constexpr std::uint16_t kBlue = ToRgb565(0, 0, 255);
constexpr std::uint16_t kGreen = ToRgb565(0, 128, 0);
constexpr std::uint16_t kBackground = ToRgb565(255, 0, 0);  // red, to see that no fill happens

struct Ink {
    int Count = 0;
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;  // inclusive box
};

Ink InkOf(const TDirectDrawSurface& s, std::uint16_t colour) {
    Ink ink;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.Pixel(x, y) != colour) continue;
            ++ink.Count;
            ink.Left = std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    }
    return ink;
}

TEST(TtfCanvas, DrawsTheHudWhereItBelongsWithoutFillingBehind) {
    TDirectDrawSurface buffer(800, 600);
    buffer.Fill(kBackground);
    auto canvas = platform::MakeTtfCanvas(buffer);
    DrawHud(*canvas, GameState{});

    const Ink blue = InkOf(buffer, kBlue);
    EXPECT_GT(blue.Count, 500) << "the two blue lines have solid ink";
    const Ink green = InkOf(buffer, kGreen);
    EXPECT_GT(green.Count, 150);
    EXPECT_GE(green.Left, 500);
    EXPECT_GE(green.Top, 570);
    EXPECT_LT(green.Right, 800);

    // the status line at the top: about 20 pixels high in rows 0..23, starting near x 0
    int topInk = 0, topBottom = -1, topLeft = 1 << 30;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (buffer.Pixel(x, y) == kBlue) {
                ++topInk;
                topBottom = std::max(topBottom, y);
                topLeft = std::min(topLeft, x);
            }
        }
    }
    EXPECT_GT(topInk, 300);
    EXPECT_LE(topBottom, 23) << "15 pt at 96 dpi stays within the font's 24-pixel line";
    EXPECT_LT(topLeft, 20);

    // anti-aliased edges blend with what is below; far from the text the red stays
    EXPECT_EQ(buffer.Pixel(400, 300), kBackground);
    EXPECT_EQ(buffer.Pixel(799, 40), kBackground);
    EXPECT_EQ(buffer.Pixel(10, 590), kBackground);
}

// Over a black frame, the halo must lie whole under the text: every pixel within the halo's width of the
// blue's ink is the blue, the halo or a blend of the two, all with at least the halo's blue. A hole (small shapes such
// as a colon's dots once let the frame through) or a soft edge darkened by a second blend shows as
// a pixel there with less blue.
TEST(TtfCanvas, TheHaloLiesWholeUnderEveryGlyph) {
    struct Case {
        const char* what;
        int points, haloPx;
        const char* text;
    };
    const Case cases[] = {
        {"the status line", kHudSizePt, kHudHaloPx, " Фраги: 0  Жизни: 100/100 Свой урон: 0 Урон оружия: 10"},
        {"a message", kHudMessageSizePt, kHudMessageHaloPx, kHudNewGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDirectDrawSurface buffer(800, 120);
        buffer.Fill(0);
        auto canvas = platform::MakeTtfCanvas(buffer);
        canvas->SetColor(kHudBlue);
        canvas->SetSizePt(c.points);
        canvas->SetHalo(kHudHalo, c.haloPx);
        canvas->TextOut(10, 20, c.text);
        canvas->Release();
        auto channels = [&](int x, int y) {
            const std::uint32_t p = buffer.Pixel(x, y);
            return std::array<int, 3>{
                static_cast<int>(p >> 11 & 31) << 3, static_cast<int>(p >> 5 & 63) << 2, static_cast<int>(p & 31) << 3};
        };
        int ink = 0, thin = 0;
        for (int y = 0; y < buffer.Height(); ++y)
            for (int x = 0; x < buffer.Width(); ++x) {
                const auto [r, g, b] = channels(x, y);
                if (b - std::max(r, g) < 128) continue;  // not the text's ink, or less than half of it
                ++ink;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (dx * dx + dy * dy > c.haloPx * c.haloPx) continue;  // inside the halo, clear of its soft rim
                        if (nx < 0 || ny < 0 || nx >= buffer.Width() || ny >= buffer.Height()) continue;
                        if (channels(nx, ny)[2] < (kHudHalo.B & 0xF8)) ++thin;
                    }
            }
        EXPECT_GT(ink, 300) << "the text is drawn";
        EXPECT_EQ(thin, 0) << "pixels near the ink with less than the halo's blue: holes in the halo or darkened edges";
    }
}

TEST(TtfCanvas, CachedLinesDrawTheSamePixels) {
    TDirectDrawSurface first(800, 600), second(800, 600);
    auto a = platform::MakeTtfCanvas(first);
    auto b = platform::MakeTtfCanvas(second);
    GameState figures;
    figures.Frags = 7;
    figures.Health = -3;
    figures.MaxHealth = 120;
    figures.WeaponName = "РОКЕТА";
    GameState other;
    other.Frags = 1;
    other.WeaponName = "x";
    DrawHud(*a, figures);
    DrawHud(*b, other);  // fill b's cache with other lines first
    second.Fill(0);
    DrawHud(*b, figures);
    DrawHud(*b, figures);  // from the cache, over itself
    second.Fill(0);
    DrawHud(*b, figures);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            ASSERT_EQ(first.Pixel(x, y), second.Pixel(x, y)) << "at " << x << "," << y;
        }
    }
}

// The status line is the only place the respawns left are shown: at its widest figures it must end
// inside the 800-pixel screen. Drawn on a wider buffer, so a line that runs over shows its true end.
TEST(TtfCanvas, StatusLineFitsTheScreenAtItsWidestFigures) {
    struct Case {
        const char* What;
        std::int32_t Frags, Health, MaxHealth, OwnDamage, WeaponDamage;
        std::uint8_t RespawnsUsed;
    };
    const Case cases[] = {
        {"at the start", 0, 100, 100, 0, 10, 0},
        {"two-digit frags", 42, 85, 100, 12, 45, 1},
        {"three-digit figures", 100, 100, 100, 100, 100, 0},
        {"every figure at its widest", 9999, -999, 9999, 9999, -300, 0},
    };
    for (const std::string& language : Languages())
    for (const Case& c : cases) {
        ASSERT_TRUE(SetLanguage(language));
        SCOPED_TRACE(language);
        GameState game;
        game.Frags = c.Frags;
        game.Health = c.Health;
        game.MaxHealth = c.MaxHealth;
        game.OwnDamage = c.OwnDamage;
        game.WeaponDamage = c.WeaponDamage;
        game.RespawnsUsed = c.RespawnsUsed;
        TDirectDrawSurface wide(1400, 600);
        wide.Fill(0);
        auto canvas = platform::MakeTtfCanvas(wide);
        DrawHud(*canvas, game);
        int right = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < wide.Width(); ++x)
                if (wide.Pixel(x, y) != 0) right = std::max(right, x);
        EXPECT_GT(right, 400) << c.What << ": the line is drawn";
        EXPECT_LT(right, 790) << c.What << ": " << HudStatusLine(game);
    }
    SetLanguage(kNativeLanguage);
}

// The longest lines of each language, at their sizes: the keys' line with the offer of a language,
// every screen's keys in the menu, the ship-gone message; all inside the screen's 800 pixels.
TEST(TtfCanvas, TheLongestLinesFitTheScreenInEachLanguage) {
    TDirectDrawSurface buffer(800, 600);
    auto canvas = platform::MakeTtfCanvas(buffer);
    for (const std::string& language : Languages()) {
        ASSERT_TRUE(SetLanguage(language));
        SCOPED_TRACE(language);
        PauseMenu menu({}, [](std::uint16_t) { return std::string("Pause"); }, [](platform::PadInput) { return std::string(); });
        std::vector<std::string> lines{KeysHintText("Pause", true)};
        menu.Open();
        lines.push_back(menu.KeysHint());
        for (int item : {3, 4, 6}) {  // controls, the screen, the hall
            menu.Open();
            for (int i = 0; i < item; ++i) menu.Press(MenuKey::Down);
            menu.Press(MenuKey::Choose);
            lines.push_back(menu.KeysHint());
            if (item == 3) {
                menu.Press(MenuKey::Choose);  // binding
                lines.push_back(menu.KeysHint());
            }
        }
        canvas->SetSizePt(kHudSizePt);
        for (const std::string& line : lines) EXPECT_LE(20 + canvas->TextSize(line).Width, 800) << line;
        canvas->SetSizePt(kHudMessageSizePt);
        EXPECT_LE(canvas->TextSize(Tr(kHudNewGame)).Width, 800) << Tr(kHudNewGame);
    }
    SetLanguage(kNativeLanguage);
}

TEST(TtfCanvas, RefusesABufferThatIsNotSixteenBit) {
    TDirectDrawSurface wide(10, 10, 32);
    EXPECT_THROW(platform::MakeTtfCanvas(wide), std::runtime_error);
}

}  // namespace
