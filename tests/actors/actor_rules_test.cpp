// The actors' hit and step rules in a light world: who is hurt, who scores, what is made, what is
// heard, in one move pass. The whole-form stories over many ticks live in tests/game.
#include <gtest/gtest.h>

#include "actors/effect.hpp"
#include "actors/enemy.hpp"
#include "actors/enemy_shot.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/power_up.hpp"
#include "tests/actors/actor_world.hpp"
#include "tests/common/held_states.hpp"

namespace {

// A seed after which the next `draws` draws below 100 are (or, for fireFirst false, avoid) the
// enemy's fire roll 2.
std::uint32_t SeedForFireRolls(int draws, bool fireFirst) {
    for (std::uint32_t seed = 1;; ++seed) {
        RandSeed = seed;
        bool ok = true;
        for (int i = 0; i < draws && ok; ++i) ok = (Random(100) == 2) == (fireFirst && i == 0);
        if (ok) return seed;
    }
}

// An enemy that stays where it is put and is hit by its rectangle.
TENEMI1* PlaceEnemy(ActorWorld& w, double x, double y, std::int32_t hitPoints) {
    auto* enemy = NewSprite<TENEMI1>(&w.Engine);
    enemy->Image = &w.Large;
    enemy->X = x;
    enemy->Y = y;
    enemy->Width = 80;
    enemy->Height = 60;
    enemy->HitPoints = hitPoints;
    enemy->DriftStartY = 10000;
    enemy->ChangeZ(5);
    return enemy;
}
TPULA1PLAYER1* PlaceShot(ActorWorld& w, double x, double y) {
    auto* shot = NewSprite<TPULA1PLAYER1>(&w.Engine);
    shot->X = x;
    shot->Y = y;
    shot->PixelHit = false;
    return shot;
}

TEST(PlayerShots, BothShotsOfOneVolleyGiveOneExplosion) {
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
        ActorWorld w;
        w.PlaceShip(0, 558);
        PlaceEnemy(w, 300, 200, c.hitPoints);
        PlaceShot(w, 320, 220);
        PlaceShot(w, 330, 220);
        RandSeed = SeedForFireRolls(1, false);
        w.MovePass();
        EXPECT_EQ(Game.Frags, c.expectedFrags);
        EXPECT_EQ(Game.OwnDamage, c.expectedFrags);
        EXPECT_EQ(w.Effects(w.Large), c.expectedFrags);  // explosions
        EXPECT_EQ(w.All<TENEMI1>().size(), c.expectedFrags ? 0u : 1u);
    }
}

TEST(Enemies, ARammedEnemyStillScoresFromShotsInTheSameTest) {
    ActorWorld w;
    w.PlaceShip(310, 210);
    PlaceEnemy(w, 300, 200, 10);
    PlaceShot(w, 330, 230);
    RandSeed = SeedForFireRolls(1, false);
    w.MovePass();
    EXPECT_EQ(Game.Health, 100 - 200);  // the ram, met first since the ship is the first sprite
    EXPECT_EQ(Game.Frags, 1);           // and the shot met after it
    EXPECT_EQ(w.Effects(w.Large), 1);
}

TEST(Enemies, TakeTheDamageOnlyWhenSteppedAfterTheShot) {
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
        ActorWorld w;
        w.PlaceShip(0, 558);
        Game.WeaponKind = 5;  // electro: rises 30 px a step, 50 damage
        TENEMI1* enemy = c.enemyFirst ? PlaceEnemy(w, 300, 200, 150) : nullptr;
        PlaceShot(w, 334, 262);  // just below the enemy; one rise takes it in
        if (!c.enemyFirst) enemy = PlaceEnemy(w, 300, 200, 150);
        RandSeed = SeedForFireRolls(1, false);
        w.MovePass();
        EXPECT_EQ(enemy->HitPoints, c.expectedHitPoints);
        EXPECT_EQ(w.Effects(w.Small), 1);  // the shot's spark either way
        EXPECT_TRUE(w.All<TPULA1PLAYER1>().empty());
    }
}

TEST(Enemies, AnEnemyThatFiresTestsItselfTwice) {
    ActorWorld w;
    w.PlaceShip(0, 558);
    TENEMI1* enemy = PlaceEnemy(w, 300, 200, 150);
    enemy->FallSpeed = 2;
    TPULA1PLAYER1* shot = PlaceShot(w, 330, 230);
    shot->Active = false;  // holds still, so both of the enemy's tests meet it
    RandSeed = SeedForFireRolls(1, true);
    w.Audio.Calls.clear();
    w.MovePass();
    EXPECT_EQ(enemy->HitPoints, 150 - 2 * 25);
    EXPECT_EQ(w.All<TPULA1Enemi1>().size(), 1u);
    EXPECT_EQ(Game.ShotSoundTimer, 0);
    using K = platform::AudioCallKind;
    ASSERT_GE(w.Audio.Calls.size(), 2u);
    // the shot sound is stopped, then started again
    EXPECT_EQ(w.Audio.Calls[0], (platform::AudioCall{K::Stop, kWaveShot}));
    EXPECT_EQ(w.Audio.Calls[1], (platform::AudioCall{K::Play, kWaveShot}));
}

TEST(PlayerShots, BeamHitsHealEnemiesUntilOwnDamageReaches300) {
    struct Case {
        std::int32_t ownDamage;
        std::int32_t expectedHitPoints;
    };
    const Case cases[] = {{0, 450}, {300, 150}, {400, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownDamage);
        ActorWorld w;
        w.PlaceShip(0, 558);
        Game.WeaponKind = 4;
        TPULA1PLAYER1* shot = PlaceShot(w, 330, 230);
        shot->Active = false;
        EXPECT_EQ(Game.WeaponDamage, -300);  // set by the shot's construction
        Game.OwnDamage = c.ownDamage;
        TENEMI1* enemy = PlaceEnemy(w, 300, 200, 150);
        RandSeed = SeedForFireRolls(1, false);
        w.MovePass();
        EXPECT_EQ(enemy->HitPoints, c.expectedHitPoints);
    }
}

TEST(EnemyShots, HurtOnlyAVulnerableShip) {
    for (const bool vulnerable : {true, false}) {
        SCOPED_TRACE(vulnerable);
        ActorWorld w;
        w.PlaceShip(350, 500);
        Game.Vulnerable = vulnerable;
        auto* shot = NewSprite<TPULA1Enemi1>(&w.Engine);
        shot->SetImage(&w.Small);
        shot->X = 356;
        shot->Y = 480;  // one fall of 20 px takes it onto the ship
        w.MovePass();
        EXPECT_EQ(Game.Health, vulnerable ? 90 : 100);
        EXPECT_EQ(w.Effects(w.Small), vulnerable ? 1 : 0);  // the spark
        EXPECT_EQ(w.All<TPULA1Enemi1>().size(), vulnerable ? 0u : 1u);
    }
}

TEST(PlayerShip, TheHiddenSequenceWorksOnHeldStates) {
    ActorWorld w;
    w.PlaceShip(350, 500);
    struct Step {
        TDXInputStates held;
        std::int32_t cheatStage;
        bool vulnerable;
    };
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
        SCOPED_TRACE(::testing::PrintToString(step.held));
        w.MovePass(step.held);
        EXPECT_EQ(Game.CheatStage, step.cheatStage);
        EXPECT_EQ(Game.Vulnerable, step.vulnerable);
    }
}

TEST(PowerUps, HealingTable) {
    struct Case {
        std::int32_t health, expected;
    };
    const Case cases[] = {{50, 70}, {60, 80}, {61, 100}, {90, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        ActorWorld w;
        w.PlaceShip(350, 500);
        Game.Health = c.health;
        auto* powerUp = NewSprite<TPowerUp1>(&w.Engine);
        powerUp->Kind = 4;
        powerUp->SetImage(&w.Small);
        powerUp->X = 355;
        powerUp->Y = 505;
        w.MovePass();
        EXPECT_EQ(Game.Health, c.expected);
        EXPECT_EQ(Game.PowerUpSoundTimer, 0);
        EXPECT_TRUE(w.All<TPowerUp1>().empty());
    }
}

}  // namespace
