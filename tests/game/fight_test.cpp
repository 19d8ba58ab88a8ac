// Stories of the fight over whole ticks on the real engine, catalogue and form, with the headless
// platform: death and respawn, the end of the ship, the flame trail, weapon changes, the sky.
// The single-pass hit rules live in tests/actors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/effect.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/power_up.hpp"
#include "actors/sky.hpp"
#include "game/form.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "session/headless_game.hpp"
#include "tests/common/held_states.hpp"
#include "tests/common/tick_stages.hpp"

namespace {

class Fight : public ::testing::Test {
protected:
    void SetUp() override {
        m_game = std::make_unique<HeadlessGame>(12345);
        m_form = &m_game->Form();
    }

    TSpriteEngine& Engine() { return m_form->DXSpriteEngine1.Engine(); }
    TPlayer1* Ship() { return Engine().ChildCount() ? dynamic_cast<TPlayer1*>(Engine().ChildAt(0)) : nullptr; }
    const SpriteImage* Picture(int index) { return &m_form->DXImageList1.Items[index]; }

    void Tick(TDXInputStates states = {}) {
        m_game->Hold(states);
        m_form->DXTimer1Timer(16);
    }
    // One move pass and the freeing after it, without the tick's random rolls.
    void MovePass(TDXInputStates states = {}) {
        m_game->Hold(states);
        TickStages::MovePass(*m_form, 16);
    }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> found;
        for (const auto& child : Engine().Children())
            if (auto* sprite = dynamic_cast<T*>(child.get())) found.push_back(sprite);
        return found;
    }
    int Effects(int image) {
        int count = 0;
        for (TPopadanie1* effect : All<TPopadanie1>()) count += effect->Image == Picture(image);
        return count;
    }

    std::unique_ptr<HeadlessGame> m_game;
    TForm1* m_form = nullptr;  // the game's
};

TEST_F(Fight, DeathParkingRespawnBlinkingAndBackInPlay) {
    TPlayer1* ship = Ship();
    Tick();
    Game.Health = 0;
    Tick();
    EXPECT_EQ(ship->X, -300);
    EXPECT_EQ(ship->Y, 450);
    EXPECT_EQ(Game.Health, 100);
    EXPECT_EQ(Game.ArrivalTimer, 1);
    ASSERT_EQ(Effects(kImageExplosion), 1);
    const TPopadanie1* blast = All<TPopadanie1>()[0];
    EXPECT_EQ(blast->X, 56 + 350 - 100);  // placed from where the ship was
    EXPECT_EQ(blast->Y, 42 + 500 - 100);
    EXPECT_EQ(blast->Z, 13);

    while (Game.ArrivalTimer < 300) Tick(Held({InputButton5, InputButton4}));  // parked: frozen
    EXPECT_EQ(ship->X, -300);
    Tick();  // the step sees 300
    EXPECT_EQ(ship->X, 372);
    EXPECT_FALSE(Game.Vulnerable);
    EXPECT_EQ(Game.RespawnsUsed, 1);

    bool hidden = false, shownAgain = false;
    while (Game.ArrivalTimer < 390) {
        Tick();
        if (Game.ArrivalTimer <= 381) {
            hidden |= !ship->Shown;
            shownAgain |= hidden && ship->Shown;
        }
        EXPECT_FALSE(Game.Vulnerable);
    }
    EXPECT_TRUE(hidden && shownAgain);  // it blinked
    Tick();                             // the step sees 390
    EXPECT_EQ(Game.ArrivalTimer, 391);
    EXPECT_TRUE(Game.Vulnerable);
    EXPECT_TRUE(ship->Shown);
}

TEST_F(Fight, TheShipIsGoneAfterTheFifthRespawn) {
    for (int life = 1; life <= 5; ++life) {
        ASSERT_NE(Ship(), nullptr);
        Game.Health = 0;
        Tick();
        while (Game.ArrivalTimer <= 300) Tick();
    }
    EXPECT_EQ(Game.RespawnsUsed, 5);
    EXPECT_EQ(All<TPlayer1>().size(), 0u);
    Tick();  // the world goes on
    const auto* canvas = m_game->Display().Recording();
    ASSERT_NE(canvas, nullptr);
    std::string text;
    for (const platform::CanvasCall& call : canvas->LastFrame()) text += call.Text;
    EXPECT_NE(text.find("Осталось респавнов :0"), std::string::npos) << text;
}

TEST_F(Fight, ClimbingLeavesATrailOfTwentyFlames) {
    MovePass(Held({InputButton1}));
    TPlayer1* ship = Ship();
    EXPECT_EQ(ship->Y, 494);
    auto flames = All<TPopadanie1>();
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(flames[0]->Image, Picture(kImageFlame));
    EXPECT_EQ(flames[0]->X, 56 + 350 - 40);
    EXPECT_EQ(flames[0]->Y, 42 + 494);
    EXPECT_EQ(flames[0]->Height, -10);
    TRect drawn;
    flames[0]->DrawRect(drawn);
    EXPECT_EQ(drawn.Left, 366 - 6);  // 10 px right of the ship's left edge...
    EXPECT_EQ(drawn.Top, 536 - 11);  // ...and 31 px below its top
    for (int i = 0; i < 24; ++i) MovePass(Held({InputButton1}));
    EXPECT_EQ(Effects(kImageFlame), 20);
}

TEST_F(Fight, ANewWeaponFiresAtTheOldRateOnce) {
    MovePass(Held({InputButton5}));  // first volley: plasma, sets 150 ms
    EXPECT_EQ(Game.FireInterval, 150);
    auto* powerUp = NewSprite<TPowerUp1>(&Engine());
    powerUp->Kind = 2;  // rocket
    powerUp->Image = Picture(kImagePowerUpRocket);
    powerUp->Width = powerUp->Height = 25;
    powerUp->X = 365;
    powerUp->Y = 505;
    MovePass();
    EXPECT_EQ(Game.WeaponKind, 2);
    EXPECT_EQ(Game.WeaponName, "РОКЕТ");
    EXPECT_EQ(Game.ShotSound, 5);
    EXPECT_EQ(Game.FireInterval, 150);  // comes with the next shot made
    EXPECT_EQ(Game.WeaponDamage, 25);

    // 16 ms a step: the clock stood at 32 ms after the pickup and reaches the old 150 ms in the
    // ninth step from there
    int steps = 0;
    const std::size_t before = All<TPULA1PLAYER1>().size();
    while (All<TPULA1PLAYER1>().size() == before || All<TPULA1PLAYER1>().back()->Kind != 2) {
        MovePass(Held({InputButton5}));
        ++steps;
        ASSERT_LT(steps, 50);
    }
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(Game.FireInterval, 500);
    EXPECT_EQ(Game.WeaponDamage, 100);
}

TEST_F(Fight, TheSkyJumpsInThe1199thMovePass) {
    TNEBO1* sky = All<TNEBO1>()[0];
    for (int pass = 1; pass < 1199; ++pass) Tick();
    EXPECT_EQ(sky->Y, 599);
    Tick();
    EXPECT_EQ(sky->Y, -600);
    EXPECT_EQ(All<TNEBO1>()[1]->Y, 0);
}

}  // namespace
