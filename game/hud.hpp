// The heads-up display: frags, health, the damage figures, the respawns left and the weapon in
// blue at the top, the credit in green at the bottom right, written over the painted sprites.
#pragma once

#include <cstdint>
#include <string>

#include "media/translation.hpp"
#include "platform/text_canvas.hpp"
#include "rules/state.hpp"

std::string HudStatusLine(const GameState& game);                          // the first line
std::string HudWeaponLine(const std::string& weaponName);                  // the second line
inline constexpr const char* kHudCredit = "TALVERINES DM ( By QUORNEL )";  // the third line
// Only once the ship is gone: large and centred across the screen's upper part, over the dimmed
// world (the middle is left free for what a finished game shows there).
inline constexpr const char* kHudNewGame = N_("Корабль потерян. Enter — новая игра");

inline constexpr platform::TextColor kHudBlue{0, 0, 255};
inline constexpr platform::TextColor kHudGreen{0, 128, 0};
inline constexpr int kHudSizePt = 15;  // a 20-pixel character height at 96 dpi
// Pure blue cannot stand out from a dark sky (it has too little light of its own), so every HUD
// text gets a halo. A thin mid-light grey is enough: the blue against it is 5.2 : 1 and the
// credit's green 3.1 : 1, while the status band glares half as much as under a near-white one.
inline constexpr platform::TextColor kHudHalo{200, 200, 210};
inline constexpr int kHudHaloPx = 2;          // the glyphs stand 2 px clear of whatever lies behind
inline constexpr int kHudMessageSizePt = 30;  // the ship-gone and the pause messages
inline constexpr int kHudMessageHaloPx = 3;
inline constexpr int kHudDimPercent = 45;  // what is left of the world's brightness under a message

// Writes the three lines in their order and colours (and, once the ship is gone, the world dimmed
// under them and the new-game message), without filling behind them, then releases the canvas so
// the frame can be presented.
void DrawHud(platform::TextCanvas& canvas, const GameState& game);
// The three lines alone, over whatever the surface holds: a held frame dimmed under a message
// (the pause, a replay's end) still shows the figures as clearly as play does.
void DrawHudLines(platform::TextCanvas& canvas, const GameState& game);
// A message over the whole frame (the pause, the ship gone): the frame dimmed, the text large,
// haloed and centred across at the given height, or in the middle when y is negative.
void DrawHudMessage(platform::TextCanvas& canvas, int screenWidth, int screenHeight, int y, const char* text);
// The message alone, over a frame dimmed already (and what was drawn over it since).
void DrawHudMessageText(platform::TextCanvas& canvas, int screenWidth, int screenHeight, int y, const char* text);
