#include "actors/power_up.hpp"

#include <array>

#include "actors/player_ship.hpp"
#include "actors/world.hpp"
#include "media/translation.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"

namespace {
// Image of each kind: 0 plasma gun, 1 damage +10, 2 rocket, 3 beam gun, 4 healing, 5 electro.
constexpr std::array<int, 6> kKindImages = {kImagePowerUpPlasma,
                                            kImagePowerUpDamage,
                                            kImagePowerUpRocket,
                                            kImagePowerUpBeam,
                                            kImagePowerUpHeal,
                                            kImagePowerUpElectro};
constexpr double kSpawnY = -50;

void SwitchWeapon(std::uint8_t kind, const char* name, std::uint8_t shotSound) {
    // The new weapon's rate and damage come with the next shot made.
    Game.WeaponKind = kind;
    Game.WeaponName = name;
    Game.ShotSound = shotSound;
}

void Heal() {
    if (Game.Health < Game.MaxHealth - 19) Game.Health += 20;
    if (Game.Health >= Game.MaxHealth - 19) Game.Health = Game.MaxHealth;
}
}  // namespace

void RollPowerUp(TSpriteEngine& engine) {
    if (Random(500) != 1) return;
    auto* powerUp = NewSprite<TPowerUp1>(&engine);
    powerUp->Kind = static_cast<std::uint8_t>(Random(6));
    powerUp->SetImage(CatalogueImage(kKindImages[powerUp->Kind]));
    powerUp->PixelHit = false;  // the ship's side of the test still compares pixels
    powerUp->X = Random(550) + 50;
    powerUp->Y = kSpawnY;
    powerUp->ChangeZ(0);
}

void TPowerUp1::OnStep(std::int32_t lagCount) {
    TImageSprite::OnStep(lagCount);
    Y += 1;
    if (Y > kScreenBottom) Kill();
    CheckHits();
}

void TPowerUp1::OnHit(TSprite& other, bool& /*hitStop*/) {
    if (!dynamic_cast<TPlayer1*>(&other)) return;  // collected also while the ship is not vulnerable
    Game.PowerUpSoundTimer = 0;
    PlayWave(kWavePowerUp);
    switch (Kind) {
        case 0: SwitchWeapon(3, N_("ПЛАЗМОГАН"), kWaveShot); break;
        case 1:
            Game.OwnDamage += 10;
            Game.MaxHealth += 5;
            break;
        case 2: SwitchWeapon(2, N_("РОКЕТ"), kWaveRocket); break;
        case 3: SwitchWeapon(4, N_("ЛУЧЕМЁТ"), kWaveShot); break;
        case 4: Heal(); break;
        case 5: SwitchWeapon(5, N_("ЭЛЕКТРО"), kWaveShot); break;
        default: break;
    }
    Kill();
}
