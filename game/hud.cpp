// The heads-up display's texts, built anew each tick from the game state.
#include "game/hud.hpp"

#include "game/state.hpp"

namespace {
constexpr int kRespawnsAtStart = 5;
constexpr int kStatusXPx = 0, kStatusYPx = 0;
constexpr int kWeaponXPx = 20, kWeaponYPx = 570;
constexpr int kCreditXPx = 500, kCreditYPx = 570;
}  // namespace

HudFigures CurrentHudFigures() {
    return {Frags, Health, MaxHealth, OwnDamage, WeaponDamage, RespawnsUsed, WeaponName};
}

std::string HudStatusLine(const HudFigures& f) {
    // decimal, a minus sign when negative, no padding: std::to_string writes exactly that
    return " Фраги: " + std::to_string(f.Frags) +
           "  Жизни: " + std::to_string(f.Health) +
           "/" + std::to_string(f.MaxHealth) +
           " Свой урон: " + std::to_string(f.OwnDamage) +
           " Урон оружия: " + std::to_string(f.WeaponDamage) +
           " Осталось респавнов :" + std::to_string(kRespawnsAtStart - static_cast<int>(f.RespawnsUsed));
}

std::string HudWeaponLine(const std::string& weaponName) {
    return "Оружие: " + weaponName;
}

void DrawHud(platform::TextCanvas& canvas, const HudFigures& figures) {
    canvas.SetColor(kHudBlue);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kStatusXPx, kStatusYPx, HudStatusLine(figures));
    canvas.TextOut(kWeaponXPx, kWeaponYPx, HudWeaponLine(figures.WeaponName));
    canvas.SetColor(kHudGreen);
    canvas.TextOut(kCreditXPx, kCreditYPx, kHudCredit);
    canvas.Release();
}
