// The heads-up display: frags, health, the damage figures, the respawns left and the weapon in
// blue at the top, the credit in green at the bottom right, written over the painted sprites.
#pragma once

#include <cstdint>
#include <string>

#include "rules/state.hpp"
#include "platform/text_canvas.hpp"

std::string HudStatusLine(const GameState& game);                          // the first line
std::string HudWeaponLine(const std::string& weaponName);                  // the second line
inline constexpr const char* kHudCredit = "TALVERINES DM ( By QUORNEL )";  // the third line
// Only once the ship is gone, in blue at (20, 540), between the weapon line and the first.
inline constexpr const char* kHudNewGame = "Корабль потерян. Enter — новая игра";

inline constexpr platform::TextColor kHudBlue{0, 0, 255};
inline constexpr platform::TextColor kHudGreen{0, 128, 0};
inline constexpr int kHudSizePt = 15;  // a 20-pixel character height at 96 dpi

// Writes the three lines in their order and colours (and, once the ship is gone, the new-game
// line after the weapon line), without filling behind them, then releases the canvas so the
// frame can be presented.
void DrawHud(platform::TextCanvas& canvas, const GameState& game);
