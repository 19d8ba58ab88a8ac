#include "actors/player_shot.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "actors/effect.hpp"
#include "actors/enemy.hpp"
#include "actors/world.hpp"
#include "rules/state.hpp"

namespace {
struct Weapon {
    int Image;
    std::uint8_t Speed;  // px per step
    std::int32_t FireIntervalMs;
    std::int32_t Damage;  // the beam's is negative: its hits heal an enemy while OwnDamage < 300
};
// By WeaponKind 2 (rocket), 3 (plasma gun), 4 (beam gun), 5 (electro).
constexpr std::array<Weapon, 4> kWeapons = {{
    {kImageRocketShot, 7, 500, 100},
    {kImagePlasmaShot, 10, 150, 25},
    {kImageBeamShot, 15, 100, -300},
    {kImageElectroShot, 30, 300, 50},
}};
constexpr std::uint8_t kFirstWeaponKind = 2;

const Weapon& WeaponOfKind(std::uint8_t kind) {
    const std::size_t row = static_cast<std::size_t>(kind - kFirstWeaponKind);
    if (kind < kFirstWeaponKind || row >= kWeapons.size())
        throw std::logic_error("weapon kind " + std::to_string(kind) + " does not exist");
    return kWeapons[row];
}

constexpr double kLeftAboveY = -100;
}  // namespace

TPULA1PLAYER1::TPULA1PLAYER1(TSprite* parent) : TImageSprite(parent) {
    PixelHit = true;
    Kind = Game.WeaponKind;
    const Weapon& weapon = WeaponOfKind(Kind);
    SetImage(CatalogueImage(weapon.Image));
    Speed = weapon.Speed;
    Game.FireInterval = weapon.FireIntervalMs;  // every shot made sets the rate and damage of its weapon
    Game.WeaponDamage = weapon.Damage;
    ChangeZ(10);
}

void TPULA1PLAYER1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    Y -= Speed;
    if (Y <= kLeftAboveY) Kill();
    CheckHits();
}

void TPULA1PLAYER1::OnHit(TSprite& other, bool& /*hitStop*/) {
    if (!dynamic_cast<TENEMI1*>(&other)) return;
    TPopadanie1& spark = MakeEffect(
        *Engine,
        {.Image = kImageSpark, .X = X - 27, .Y = Y - 30, .Width = 64, .Height = 64, .FrameSpeed = 0.01, .Z = 11});
    // Nested: the spark takes over the rest of this shot's hit test, so a shot acts on the first
    // enemy it meets and on no other.
    spark.CheckHits();
    Kill();
}
