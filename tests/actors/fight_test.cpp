// Scenarios of the fight on the real engine, catalogue and tick, with the headless platform.
// Hit-order rules are tested with rectangle hits (PixelHit off) so they do not hang on the art.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/effect.hpp"
#include "actors/enemy.hpp"
#include "actors/enemy_shot.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/power_up.hpp"
#include "actors/sky.hpp"
#include "game/form.hpp"
#include "game/random.hpp"
#include "game/state.hpp"
#include "tests/common/tick_stages.hpp"
#include "tools/sim/sim_platform.hpp"

namespace {

// Plays out fights by putting ships, enemies, shots and power-ups at known spots on a freshly
// built form, running passes, then checking the global Game, the sprite tree and the recorded
// sound and canvas calls. Tests advance the world through Tick, which goes through the form's
// timer handler, or through MovePass, which leaves out the tick's random rolls. Sprites are
// stepped in creation order, so the order in which a test places them can decide its outcome. Game
// and RandSeed are globals, so SetUp resets them, and tables of independent cases rebuild the
// fixture for each case.
TDXInputStates Held(std::initializer_list<TDXInputState> states) {
    TDXInputStates set;
    for (TDXInputState s : states) set.Include(s);
    return set;
}

// A seed after which the next `draws` draws below 100 are (or, for wanted false, avoid) the enemy's fire roll 2.
std::uint32_t SeedForFireRolls(int draws, bool fireFirst) {
    // The search runs upward from 1 with no limit and returns the first seed that fits. Its trial
    // draws leave RandSeed advanced, so the caller must store the returned seed in RandSeed again,
    // as the last thing before the pass.
    for (std::uint32_t seed = 1;; ++seed) {
        RandSeed = seed;
        bool ok = true;
        // Only draw 0 may be asked to be 2; later draws must differ from 2 in either mode. With
        // two draws and fireFirst true, 2 then 57 fits, while 2 then 2 does not.
        for (int i = 0; i < draws && ok; ++i) ok = (Random(100) == 2) == (fireFirst && i == 0);
        if (ok) return seed;
    }
}

class Fight : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the form is built, so that whatever start-up writes into Game, such as the
        // arrival timer of 395, is still there when the test begins.
        Game = {};
        RandSeed = 12345;
        m_platform = std::make_unique<sim::SimPlatform>(false);
        m_form = std::make_unique<TForm1>(m_platform->MakeFormPlatform());
        m_platform->Show();
        (void)m_platform->TakeSoundCalls();  // the music's start
    }
    void TearDown() override {
        // The form was built on what the platform handed out, so it goes first, while the platform
        // still exists.
        m_form.reset();
        m_platform.reset();
    }

    TSpriteEngine& Engine() { return m_form->DXSpriteEngine1.Engine(); }
    // The ship is the first sprite start-up creates, hence child 0. Once it has been destroyed
    // another sprite holds that slot and the cast gives null. The count is checked first because
    // ChildAt throws when there are no children.
    TPlayer1* Ship() { return Engine().ChildCount() ? dynamic_cast<TPlayer1*>(Engine().ChildAt(0)) : nullptr; }
    const SpriteImage* Picture(int index) { return &m_form->DXImageList1.Items[index]; }

    void Tick(TDXInputStates states = {}) {
        m_platform->SetStates(states);
        m_form->DXTimer1Timer(16);
    }
    // One move pass and the freeing after it, without the tick's random rolls.
    void MovePass(TDXInputStates states = {}) {
        m_platform->SetStates(states);
        TickStages::MovePass(*m_form, 16);
    }

    template <class T>
    std::vector<T*> All() {
        // Follows Children, so the result is in creation order: index 0 is the oldest of its class
        // and back() the newest. The pointers are not owned and dangle once a later pass frees the
        // sprite.
        std::vector<T*> found;
        for (const auto& child : Engine().Children())
            if (auto* sprite = dynamic_cast<T*>(child.get())) found.push_back(sprite);
        return found;
    }
    int Effects(int image) {
        int count = 0;
        // Explosions, sparks and flames share one class and differ here by picture, so the image's
        // address tells them apart.
        for (TPopadanie1* effect : All<TPopadanie1>()) count += effect->Image == Picture(image);
        return count;
    }

    // An enemy that stays where it is put and is hit by its rectangle.
    TENEMI1* PlaceEnemy(double x, double y, std::int32_t hitPoints) {
        // PixelHit is left as the constructor set it; tests that want plain rectangle hits switch
        // it off on the returned enemy. At 300, 200 the box covers x 300 to 380 and y 200 to 260.
        auto* enemy = NewSprite<TENEMI1>(&Engine());
        enemy->Image = Picture(kImageEnemyCommon);
        enemy->X = x;
        enemy->Y = y;
        enemy->Width = 80;
        enemy->Height = 60;
        enemy->HitPoints = hitPoints;
        enemy->DriftStartY = 10000;
        enemy->ChangeZ(5);
        return enemy;
    }
    TPULA1PLAYER1* PlaceShot(double x, double y) {
        // Constructing a shot also sets Game.WeaponDamage for the current weapon, so a test that
        // wants another weapon must set Game.WeaponKind before calling this.
        auto* shot = NewSprite<TPULA1PLAYER1>(&Engine());
        shot->X = x;
        shot->Y = y;
        shot->PixelHit = false;
        return shot;
    }
    void ParkShipAwayAndBlunt() {
        // The ship is 56 by 42, so here it fills the bottom left corner, from y 558 to 600, well
        // clear of enemies placed at 300, 200.
        Ship()->X = 0;
        Ship()->Y = 558;
        Ship()->PixelHit = false;
    }

    std::unique_ptr<sim::SimPlatform> m_platform;
    std::unique_ptr<TForm1> m_form;
};

TEST_F(Fight, StartsWithTheShipThenTwoSkies) {
    ASSERT_EQ(Engine().ChildCount(), 3);
    TPlayer1* ship = Ship();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->X, 350);
    EXPECT_EQ(ship->Y, 500);
    EXPECT_EQ(ship->Z, 11);
    EXPECT_EQ(ship->Width, 56);
    EXPECT_EQ(ship->Height, 42);
    auto skies = All<TNEBO1>();
    ASSERT_EQ(skies.size(), 2u);
    EXPECT_EQ(skies[0]->Y, 0);
    // The skies start one screen height, 600 px, apart, so the second lies directly above the
    // first.
    EXPECT_EQ(skies[1]->Y, -600);
    EXPECT_EQ(Game.ArrivalTimer, 395);
}

TEST_F(Fight, BothShotsOfOneVolleyGiveOneExplosion) {
    struct Case {
        const char* what;
        std::int32_t hitPoints;
        std::int32_t expectedFrags;
    };
    // plasma does 25 a hit
    const Case cases[] = {
        {"the first shot finishes it; the second is offered to the explosion", 20, 1},
        {"neither alone but both together finish it, at the second", 40, 1},
        {"both together are not enough", 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds form and globals by hand, since the framework does so only once per test and
        // frags, damage and sprites would carry over. Pointers from the previous case are dead
        // after this.
        TearDown();
        SetUp();
        ParkShipAwayAndBlunt();
        TENEMI1* enemy = PlaceEnemy(300, 200, c.hitPoints);
        enemy->PixelHit = false;
        PlaceShot(320, 220);
        PlaceShot(330, 220);
        // Seeded after all sprites are placed, so nothing draws between here and the pass. The
        // enemy's roll then misses 2 and it does not fire, which would add a second hit test.
        RandSeed = SeedForFireRolls(1, false);
        MovePass();
        // At 25 a hit, 20 points fall to -5 at the first shot, 40 go to 15 and then -10, and 60
        // end at 10. The kill must count once even when a second shot arrives after it.
        EXPECT_EQ(Game.Frags, c.expectedFrags);
        EXPECT_EQ(Game.OwnDamage, c.expectedFrags);
        EXPECT_EQ(Effects(kImageExplosion), c.expectedFrags);  // explosions
        EXPECT_EQ(All<TENEMI1>().size(), c.expectedFrags ? 0u : 1u);
    }
}

TEST_F(Fight, ARammedEnemyStillScoresFromShotsInTheSameTest) {
    TPlayer1* ship = Ship();
    ship->PixelHit = false;
    // The ship covers x 310 to 366 and y 210 to 252, entirely inside the enemy's box, and the shot
    // at 330, 230 lies in there too.
    ship->X = 310;
    ship->Y = 210;
    TENEMI1* enemy = PlaceEnemy(300, 200, 10);
    enemy->PixelHit = false;
    PlaceShot(330, 230);
    RandSeed = SeedForFireRolls(1, false);
    MovePass();
    EXPECT_EQ(Game.Health, 100 - 200);  // the ram, met first since the ship is the first sprite
    EXPECT_EQ(Game.Frags, 1);           // and the shot met after it
    EXPECT_EQ(Effects(kImageExplosion), 1);
}

TEST_F(Fight, AnEnemyTakesTheDamageOnlyWhenSteppedAfterTheShot) {
    struct Case {
        const char* what;
        bool enemyFirst;
        std::int32_t expectedHitPoints;
    };
    const Case cases[] = {
        {"enemy made before the shot sees it where it stood: no damage", true, 150},
        {"enemy made after the shot still meets the dying shot", false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ParkShipAwayAndBlunt();
        // Must precede PlaceShot, whose constructor sets up the damage for this weapon.
        Game.WeaponKind = 5;  // electro: rises 30 px a step, 50 damage
        TENEMI1* enemy = c.enemyFirst ? PlaceEnemy(300, 200, 150) : nullptr;
        // The enemy's bottom edge is at 260. An enemy stepped first tests while the shot is still
        // at 262 and misses it; one stepped second finds the shot already at 232 and drops from
        // 150 to 100. Being killed does not hide the shot from that test, since it is freed only
        // after the pass.
        PlaceShot(334, 262);  // just below the enemy; one rise takes it in
        if (!c.enemyFirst) enemy = PlaceEnemy(300, 200, 150);
        enemy->PixelHit = false;
        RandSeed = SeedForFireRolls(1, false);
        MovePass();
        EXPECT_EQ(enemy->HitPoints, c.expectedHitPoints);
        EXPECT_EQ(Effects(kImageSpark), 1);  // the shot's spark either way
        EXPECT_TRUE(All<TPULA1PLAYER1>().empty());
    }
}

TEST_F(Fight, AnEnemyThatFiresTestsItselfTwice) {
    ParkShipAwayAndBlunt();
    TENEMI1* enemy = PlaceEnemy(300, 200, 150);
    enemy->PixelHit = false;
    enemy->FallSpeed = 2;
    TPULA1PLAYER1* shot = PlaceShot(330, 230);
    shot->Active = false;  // holds still, so both of the enemy's tests meet it
    // Here the single controlled draw is a 2, so the enemy fires during its step and runs the
    // second hit test.
    RandSeed = SeedForFireRolls(1, true);
    MovePass();
    EXPECT_EQ(enemy->HitPoints, 150 - 2 * 25);
    EXPECT_EQ(All<TPULA1Enemi1>().size(), 1u);
    EXPECT_EQ(Game.ShotSoundTimer, 0);
    // SetUp already drained the sounds of start-up, so the first two calls here come from this
    // pass.
    const std::vector<sim::SoundCall> calls = m_platform->TakeSoundCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_FALSE(calls[0].IsPlay);  // the shot sound is stopped, then started again
    EXPECT_EQ(calls[0].Wave, 0);
    EXPECT_TRUE(calls[1].IsPlay);
    EXPECT_EQ(calls[1].Wave, 0);
}

TEST_F(Fight, BeamHitsHealEnemiesUntilOwnDamageReaches300) {
    struct Case {
        std::int32_t ownDamage;
        std::int32_t expectedHitPoints;
    };
    const Case cases[] = {{0, 450}, {300, 150}, {400, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownDamage);
        TearDown();
        SetUp();
        ParkShipAwayAndBlunt();
        Game.WeaponKind = 4;
        TPULA1PLAYER1* shot = PlaceShot(330, 230);
        shot->Active = false;
        EXPECT_EQ(Game.WeaponDamage, -300);  // set by the shot's construction
        // Set after the shot exists. The damage dealt is the sum of WeaponDamage and OwnDamage:
        // -300 + 0 raises 150 to 450, -300 + 300 changes nothing, and -300 + 400 takes 100 off,
        // leaving 50.
        Game.OwnDamage = c.ownDamage;
        TENEMI1* enemy = PlaceEnemy(300, 200, 150);
        enemy->PixelHit = false;
        RandSeed = SeedForFireRolls(1, false);
        MovePass();
        EXPECT_EQ(enemy->HitPoints, c.expectedHitPoints);
    }
}

TEST_F(Fight, EnemyShotsHurtOnlyAVulnerableShip) {
    for (const bool vulnerable : {true, false}) {
        SCOPED_TRACE(vulnerable);
        TearDown();
        SetUp();
        TPlayer1* ship = Ship();
        ship->PixelHit = false;
        Game.Vulnerable = vulnerable;
        auto* shot = NewSprite<TPULA1Enemi1>(&Engine());
        shot->Image = Picture(kImageEnemyShot);
        shot->Width = shot->Height = 16;
        // The shot's box, y 490 to 506, already reaches over the ship's top edge at 500, and x 370
        // to 386 lies within the ship's 350 to 406.
        shot->X = 370;
        shot->Y = 490;
        MovePass();
        EXPECT_EQ(Game.Health, vulnerable ? 90 : 100);
        EXPECT_EQ(Effects(kImageSpark), vulnerable ? 1 : 0);
    }
}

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
    // Valid only until the effect is freed, so it is read here, before the long run of ticks
    // below.
    const TPopadanie1* blast = All<TPopadanie1>()[0];
    EXPECT_EQ(blast->X, 56 + 350 - 100);  // placed from where the ship was
    EXPECT_EQ(blast->Y, 42 + 500 - 100);
    EXPECT_EQ(blast->Z, 13);

    while (Game.ArrivalTimer < 300) Tick(Held({InputButton5, InputButton4}));  // parked: frozen
    EXPECT_EQ(ship->X, -300);
    // The loop above stops with the timer at 300 but not yet acted on; this tick's step brings the
    // ship back and counts the respawn.
    Tick();  // the step sees 300
    EXPECT_EQ(ship->X, 372);
    EXPECT_FALSE(Game.Vulnerable);
    EXPECT_EQ(Game.RespawnsUsed, 1);

    bool hidden = false, shownAgain = false;
    while (Game.ArrivalTimer < 390) {
        Tick();
        if (Game.ArrivalTimer <= 381) {
            hidden |= !ship->Shown;
            // Needs an earlier hidden tick as well as a visible one now, so a ship that was merely
            // visible from the start does not pass as blinking.
            shownAgain |= hidden && ship->Shown;
        }
        EXPECT_FALSE(Game.Vulnerable);
    }
    EXPECT_TRUE(hidden && shownAgain);  // it blinked
    Tick();  // the step sees 390
    EXPECT_EQ(Game.ArrivalTimer, 391);
    EXPECT_TRUE(Game.Vulnerable);
    EXPECT_TRUE(ship->Shown);
}

TEST_F(Fight, TheShipIsGoneAfterTheFifthRespawn) {
    for (int life = 1; life <= 5; ++life) {
        ASSERT_NE(Ship(), nullptr);
        // Each round kills the ship and ticks until the timer has passed 300, so that the step
        // that sees 300, where the respawn is counted, is included. In the fifth round that leaves
        // no ship.
        Game.Health = 0;
        Tick();
        while (Game.ArrivalTimer <= 300) Tick();
    }
    EXPECT_EQ(Game.RespawnsUsed, 5);
    EXPECT_EQ(All<TPlayer1>().size(), 0u);
    Tick();  // the world goes on
    const auto* canvas = dynamic_cast<platform::HeadlessDisplay&>(m_platform->Display()).Recording();
    ASSERT_NE(canvas, nullptr);
    // The frame's texts are joined before searching, so the check does not depend on which canvas
    // call wrote the line.
    std::string text;
    for (const platform::CanvasCall& call : canvas->LastFrame()) text += call.Text;
    EXPECT_NE(text.find("Осталось респавнов :0"), std::string::npos) << text;
}

TEST_F(Fight, TheHiddenSequenceWorksOnHeldStates) {
    struct Step {
        TDXInputStates held;
        std::int32_t cheatStage;
        bool vulnerable;
    };
    // Up, down and left lead through stages 1, 2 and 3, and reaching 3 from 2 makes the ship
    // invulnerable. Right at stage 3 makes it vulnerable again. Left held while already at 3
    // changes nothing, so the state flips only on the way in.
    const Step steps[] = {
        {Held({InputUp, InputDown, InputLeft}), 3, false},  // all three in one step
        {Held({InputLeft}), 3, false},
        {Held({InputRight}), 3, true},  // the fourth key ends it; the stage stays
        {Held({InputLeft}), 3, true},   // switching it off again needs the whole sequence
        {Held({InputUp}), 1, true},
        {Held({InputDown}), 2, true},
        {Held({InputLeft}), 3, false},
    };
    for (const Step& step : steps) {
        MovePass(step.held);
        EXPECT_EQ(Game.CheatStage, step.cheatStage);
        EXPECT_EQ(Game.Vulnerable, step.vulnerable);
    }
}

TEST_F(Fight, ClimbingLeavesATrailOfTwentyFlames) {
    MovePass(Held({InputButton1}));
    TPlayer1* ship = Ship();
    EXPECT_EQ(ship->Y, 494);
    auto flames = All<TPopadanie1>();
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(flames[0]->Image, Picture(kImageFlame));
    // The flame is placed after the climb: its Y uses 494, not the 500 the ship started at.
    EXPECT_EQ(flames[0]->X, 56 + 350 - 40);
    EXPECT_EQ(flames[0]->Y, 42 + 494);
    EXPECT_EQ(flames[0]->Height, -10);
    TRect drawn;
    flames[0]->DrawRect(drawn);
    EXPECT_EQ(drawn.Left, 366 - 6);  // 10 px right of the ship's left edge...
    EXPECT_EQ(drawn.Top, 536 - 11);  // ...and 31 px below its top
    // With the first pass this makes 25 climbing passes, yet only 20 flames remain, so the oldest
    // are gone by then and the trail has stopped growing.
    for (int i = 0; i < 24; ++i) MovePass(Held({InputButton1}));
    EXPECT_EQ(Effects(4), 20);
}

TEST_F(Fight, HealingTable) {
    struct Case {
        std::int32_t health, expected;
    };
    // Up to and including 60 the pickup adds 20; from 61 it fills health to 100. The pair 60 and
    // 61 pins that border.
    const Case cases[] = {{50, 70}, {60, 80}, {61, 100}, {90, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        TearDown();
        SetUp();
        Game.Health = c.health;
        auto* powerUp = NewSprite<TPowerUp1>(&Engine());
        powerUp->Kind = 4;
        powerUp->Image = Picture(kImagePowerUpHeal);
        powerUp->Width = powerUp->Height = 25;
        powerUp->X = 365;  // over the ship's middle, where both are opaque
        powerUp->Y = 505;
        MovePass();
        EXPECT_EQ(Game.Health, c.expected);
        EXPECT_EQ(Game.PowerUpSoundTimer, 0);
        EXPECT_TRUE(All<TPowerUp1>().empty());
    }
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
    // Plasma shots from the first volley may still be flying, so a changed count alone proves
    // nothing; the newest shot must also be of kind 2.
    const std::size_t before = All<TPULA1PLAYER1>().size();
    while (All<TPULA1PLAYER1>().size() == before || All<TPULA1PLAYER1>().back()->Kind != 2) {
        MovePass(Held({InputButton5}));
        ++steps;
        // Ends the test rather than looping forever if no rocket ever appears.
        ASSERT_LT(steps, 50);
    }
    // The eighth step finds the clock at 32 + 7 * 16 = 144, still short of 150; the ninth finds
    // 160 and fires. Only then do the rocket's 500 ms and 100 damage take effect.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(Game.FireInterval, 500);
    EXPECT_EQ(Game.WeaponDamage, 100);
}

TEST_F(Fight, TheSkyJumpsInThe1199thMovePass) {
    TNEBO1* sky = All<TNEBO1>()[0];
    // The sky sinks half a pixel a pass on average, so 1198 passes bring it from 0 to 599. The
    // next one sends it to -600 with the other sky at 0, keeping the two exactly 600 px apart.
    for (int pass = 1; pass < 1199; ++pass) Tick();
    EXPECT_EQ(sky->Y, 599);
    Tick();
    EXPECT_EQ(sky->Y, -600);
    EXPECT_EQ(All<TNEBO1>()[1]->Y, 0);
}

}  // namespace
