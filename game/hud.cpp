// The heads-up display's texts, built anew each tick from the game state.
#include "game/hud.hpp"

namespace {
constexpr int kStatusXPx = 0, kStatusYPx = 0;
constexpr int kWeaponXPx = 20, kWeaponYPx = 570;
constexpr int kCreditXPx = 500, kCreditYPx = 570;
constexpr int kScreenWidthPx = 800, kScreenHeightPx = 600;
constexpr int kShipGoneYPx = 90;  // under the status line, above the middle
}  // namespace

std::string HudStatusLine(const GameState& f) {
    // decimal, a minus sign when negative, no padding: std::to_string writes exactly that
    return Tr(" Фраги: ") + std::to_string(f.Frags) + Tr("  Жизни: ") + std::to_string(f.Health) + "/" +
           std::to_string(f.MaxHealth) + Tr(" Свой урон: ") + std::to_string(f.OwnDamage) + Tr(" Урон оружия: ") +
           std::to_string(f.WeaponDamage) + Tr(" Осталось респавнов :") +
           std::to_string(kRespawns - static_cast<int>(f.RespawnsUsed));
}

std::string HudWeaponLine(const std::string& weaponName) { return Tr("Оружие: ") + Tr(weaponName); }

// The dimming comes before the text, so the message keeps its full brightness; whatever else has
// to stay bright must be drawn after this call.
void DrawHudMessage(platform::TextCanvas& canvas, int screenWidth, int screenHeight, int y, const char* text) {
    canvas.DimFrame(kHudDimPercent);
    DrawHudMessageText(canvas, screenWidth, screenHeight, y, text);
}

// The size is set before the text is measured, because the centring needs the extent at that size.
// With a negative y, a text 40 px high on a 600 px screen starts at 280.
void DrawHudMessageText(platform::TextCanvas& canvas, int screenWidth, int screenHeight, int y, const char* text) {
    canvas.SetColor(kHudBlue);
    canvas.SetSizePt(kHudMessageSizePt);
    canvas.SetHalo(kHudHalo, kHudMessageHaloPx);
    const platform::TextExtent extent = canvas.TextSize(text);
    canvas.TextOut((screenWidth - extent.Width) / 2, y < 0 ? (screenHeight - extent.Height) / 2 : y, text);
}

// The message goes first: its dimming takes in the whole frame, so the three lines must follow it
// to stay bright.
void DrawHud(platform::TextCanvas& canvas, const GameState& game) {
    if (game.ShipGone()) DrawHudMessage(canvas, kScreenWidthPx, kScreenHeightPx, kShipGoneYPx, Tr(kHudNewGame));
    DrawHudLines(canvas, game);
    canvas.Release();
}

// Colour, size and halo are all set again, because a message drawn before leaves its larger size
// and wider halo on the canvas.
void DrawHudLines(platform::TextCanvas& canvas, const GameState& game) {
    canvas.SetColor(kHudBlue);
    canvas.SetSizePt(kHudSizePt);
    canvas.SetHalo(kHudHalo, kHudHaloPx);
    canvas.TextOut(kStatusXPx, kStatusYPx, HudStatusLine(game));
    canvas.TextOut(kWeaponXPx, kWeaponYPx, HudWeaponLine(game.WeaponName));
    canvas.SetColor(kHudGreen);
    canvas.TextOut(kCreditXPx, kCreditYPx, kHudCredit);
}
