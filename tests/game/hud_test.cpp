// The heads-up display: the status line built from the game state, and what is written where.
#include <gtest/gtest.h>

#include "game/hud.hpp"
#include "rules/state.hpp"
#include "platform/headless_display.hpp"

// GCC 12 at -O2 misreads the strings inside the tables of cases below as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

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
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].What, K::Color);
    EXPECT_EQ(calls[0].Color.B, 255);
    EXPECT_EQ(calls[0].Color.R + calls[0].Color.G, 0);
    EXPECT_EQ(calls[1].What, K::Size);
    EXPECT_EQ(calls[1].Points, 15);
    EXPECT_EQ(calls[2].What, K::Text);
    EXPECT_EQ(calls[2].X, 0);
    EXPECT_EQ(calls[2].Y, 0);
    EXPECT_EQ(calls[2].Text, " Фраги: 0  Жизни: 100/100 Свой урон: 0 Урон оружия: 10 Осталось респавнов :5");
    EXPECT_EQ(calls[3].What, K::Text);
    EXPECT_EQ(calls[3].X, 20);
    EXPECT_EQ(calls[3].Y, 570);
    EXPECT_EQ(calls[3].Text, "Оружие: ПЛАЗМОГАН");
    EXPECT_EQ(calls[4].What, K::Color);
    EXPECT_EQ(calls[4].Color.R, 0);
    EXPECT_EQ(calls[4].Color.G, 128);
    EXPECT_EQ(calls[4].Color.B, 0);
    EXPECT_EQ(calls[5].What, K::Text);
    EXPECT_EQ(calls[5].X, 500);
    EXPECT_EQ(calls[5].Y, 570);
    EXPECT_EQ(calls[5].Text, "TALVERINES DM ( By QUORNEL )");
    EXPECT_EQ(calls[6].What, K::Release) << "the canvas is given back before the frame is presented";
}

}  // namespace
