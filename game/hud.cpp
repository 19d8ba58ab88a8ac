// The heads-up display's texts, built anew each tick from the game state.
#include "game/hud.hpp"

namespace {
constexpr int kStatusXPx = 0, kStatusYPx = 0;
constexpr int kWeaponXPx = 20, kWeaponYPx = 570;
constexpr int kCreditXPx = 500, kCreditYPx = 570;
constexpr int kNewGameXPx = 20, kNewGameYPx = 540;  // just above the weapon line, clear of all three
}  // namespace

std::string HudStatusLine(const GameState& f) {
    // decimal, a minus sign when negative, no padding: std::to_string writes exactly that
    return " Фраги: " + std::to_string(f.Frags) + "  Жизни: " + std::to_string(f.Health) + "/" +
           std::to_string(f.MaxHealth) + " Свой урон: " + std::to_string(f.OwnDamage) +
           " Урон оружия: " + std::to_string(f.WeaponDamage) +
           " Осталось респавнов :" + std::to_string(kRespawns - static_cast<int>(f.RespawnsUsed));
}

std::string HudWeaponLine(const std::string& weaponName) { return "Оружие: " + weaponName; }

void DrawHud(platform::TextCanvas& canvas, const GameState& game) {
    canvas.SetColor(kHudBlue);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kStatusXPx, kStatusYPx, HudStatusLine(game));
    canvas.TextOut(kWeaponXPx, kWeaponYPx, HudWeaponLine(game.WeaponName));
    if (game.ShipGone()) canvas.TextOut(kNewGameXPx, kNewGameYPx, kHudNewGame);
    canvas.SetColor(kHudGreen);
    canvas.TextOut(kCreditXPx, kCreditYPx, kHudCredit);
    canvas.Release();
}
