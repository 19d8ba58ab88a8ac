// The heads-up display: the status line built from the game state, and what is written where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/hud.hpp"
#include "rules/state.hpp"
#include "platform/headless_display.hpp"

// GCC 12 at -O2 misreads the strings inside the tables of cases below as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// Sets the six figures the status line shows and leaves the rest of the state at its defaults. The
// first five parameters share a type, so swapped arguments would compile: the order is frags,
// health, maximum health, own damage, weapon damage.
GameState Figures(std::int32_t frags, std::int32_t health, std::int32_t maxHealth, std::int32_t ownDamage,
                  std::int32_t weaponDamage, std::uint8_t respawnsUsed) {
    GameState game;
    game.Frags = frags;
    game.Health = health;
    game.MaxHealth = maxHealth;
    game.OwnDamage = ownDamage;
    game.WeaponDamage = weaponDamage;
    game.RespawnsUsed = respawnsUsed;
    return game;
}

TEST(HudStatusLine, BuiltFromTheGameState) {
    struct Case {
        const char* what;
        GameState game;
        std::string expected;
    };
    // The line shows the respawns left, not those used: 2 used gives 3, 5 used gives 0. The lowest
    // 32-bit value is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int.
    const Case cases[] = {
        {"the figures at start",
         GameState{},
         " Фраги: 0  Жизни: 100/100 Свой урон: 0 Урон оружия: 10 Осталось респавнов :5"},
        {"negative health and weapon damage keep their minus sign",
         Figures(12, -35, 150, 7, -4, 2),
         " Фраги: 12  Жизни: -35/150 Свой урон: 7 Урон оружия: -4 Осталось респавнов :3"},
        {"all respawns used shows 0 left",
         Figures(3, 0, 100, 400, 25, 5),
         " Фраги: 3  Жизни: 0/100 Свой урон: 400 Урон оружия: 25 Осталось респавнов :0"},
        {"large numbers without padding or separators",
         Figures(2147483647, -2147483647 - 1, 1000000, 0, 0, 0),
         " Фраги: 2147483647  Жизни: -2147483648/1000000 Свой урон: 0 Урон оружия: 0 Осталось респавнов :5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HudStatusLine(c.game), c.expected);
    }
}

TEST(HudWeaponLine, NamesTheWeapon) { EXPECT_EQ(HudWeaponLine("РОКЕТА"), "Оружие: РОКЕТА"); }

TEST(DrawHud, WritesThreeLinesInOrderColourAndPlace) {
    platform::RecordingCanvas canvas;
    DrawHud(canvas, GameState{});
    using K = platform::CanvasCall::Kind;
    const std::vector<platform::CanvasCall>& calls = canvas.LastFrame();
    // The exact number is fatal because the checks below index calls 0 to 7. It also shows that
    // size and halo are set once and stay in force for all three lines, while the colour changes
    // before the last.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].What, K::Color);
    EXPECT_EQ(calls[0].Color.B, 255);
    // The operands are promoted to int, so the sum is zero only when red and green both are.
    EXPECT_EQ(calls[0].Color.R + calls[0].Color.G, 0);
    EXPECT_EQ(calls[1].What, K::Size);
    EXPECT_EQ(calls[1].Points, 15);
    EXPECT_EQ(calls[2].What, K::Halo);
    EXPECT_GT(calls[2].HaloPx, 0) << "every line is haloed";
    EXPECT_EQ(calls[3].What, K::Text);
    EXPECT_EQ(calls[3].X, 0);
    EXPECT_EQ(calls[3].Y, 0);
    EXPECT_EQ(calls[3].Text, " Фраги: 0  Жизни: 100/100 Свой урон: 0 Урон оружия: 10 Осталось респавнов :5");
    EXPECT_EQ(calls[4].What, K::Text);
    EXPECT_EQ(calls[4].X, 20);
    EXPECT_EQ(calls[4].Y, 570);
    EXPECT_EQ(calls[4].Text, "Оружие: ПЛАЗМОГАН");
    EXPECT_EQ(calls[5].What, K::Color);
    EXPECT_EQ(calls[5].Color.R, 0);
    EXPECT_EQ(calls[5].Color.G, 128);
    EXPECT_EQ(calls[5].Color.B, 0);
    EXPECT_EQ(calls[6].What, K::Text);
    EXPECT_EQ(calls[6].X, 500);
    EXPECT_EQ(calls[6].Y, 570);
    EXPECT_EQ(calls[6].Text, "TALVERINES DM ( By QUORNEL )");
    EXPECT_EQ(calls[7].What, K::Release) << "the canvas is given back before the frame is presented";
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two.
double Luminance(platform::TextColor c) {
    // Undoes the sRGB transfer curve, which is a straight line near black and a power above it.
    // Full blue gives 1 here and so a luminance of 0.0722.
    auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
}
double Contrast(platform::TextColor a, platform::TextColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DrawHud, TheHaloLetsTheBlueBeReadWhereBlackCouldNot) {
    // Black has the lowest luminance there is, so no other colour darker than the blue could give
    // it a higher ratio than black does.
    EXPECT_LT(Contrast(kHudBlue, platform::TextColor{0, 0, 0}), 4.5) << "no dark outline could do it";
    EXPECT_GE(Contrast(kHudBlue, kHudHalo), 4.5);
    EXPECT_GE(Contrast(kHudGreen, kHudHalo), 3.0) << "the credit, large-text legible";
}

TEST(DrawHud, OnceTheShipIsGoneTheWorldDimsUnderALargeCentredMessage) {
    platform::RecordingCanvas canvas;
    GameState game;
    game.RespawnsUsed = kRespawns;
    // Checks the precondition: with respawns left, DrawHud would not take the branch this test is
    // about.
    ASSERT_TRUE(game.ShipGone());
    DrawHud(canvas, game);
    using K = platform::CanvasCall::Kind;
    const std::vector<platform::CanvasCall>& calls = canvas.LastFrame();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].What, K::Dim) << "dimmed before anything is written";
    EXPECT_LT(calls[0].KeepPercent, 60);
    const auto message = std::find_if(calls.begin(), calls.end(), [](const platform::CanvasCall& c) {
        return c.What == K::Text && c.Text == kHudNewGame;
    });
    ASSERT_NE(message, calls.end());
    // The expected place comes from the recording canvas's own measure of the text: half of what
    // it leaves of 800, so a width of 300 would start at 250.
    const int width = platform::RecordingCanvas{}.TextSize(kHudNewGame).Width;
    EXPECT_EQ(message->X, (800 - width) / 2) << "centred across";
    EXPECT_GT(message->Y, 20) << "clear of the status line";
    EXPECT_LT(message->Y, 170) << "above the middle, which a finished game's table takes";
    // Overwritten by each Size call up to the message, so it ends as the last size set, the one
    // the message is written in, rather than a maximum.
    int largest = 0;
    for (auto c = calls.begin(); c != message; ++c)
        if (c->What == K::Size) largest = c->Points;
    EXPECT_GT(largest, kHudSizePt) << "larger than the HUD's lines";
    // the HUD's own lines still follow, undimmed, in their places
    const auto status = std::find_if(message, calls.end(), [](const platform::CanvasCall& c) {
        // The status line is recognised by its place at 0, 0, whatever its figures. The search
        // starts at the message, so finding it also proves the order.
        return c.What == K::Text && c.X == 0 && c.Y == 0;
    });
    EXPECT_NE(status, calls.end());
    // A second dimming after the message would darken the message itself.
    EXPECT_EQ(std::count_if(message, calls.end(), [](const platform::CanvasCall& c) { return c.What == K::Dim; }), 0);
}

}  // namespace
