// The hall of fame over the middle of the screen once the ship is gone: the ten places in the
// HUD's face, the new entry in the HUD's green, on a darkened box so the sky does not eat them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/translation.hpp"
#include "platform/surface.hpp"
#include "platform/text_canvas.hpp"

struct HallPanelRow {
    std::string Name;
    int Frags = 0;
    long long Ticks = 0;  // survived, shown as minutes and seconds
    bool New = false;     // the game just played
};

struct HallPanel {
    std::vector<HallPanelRow> Rows;  // best first
    std::string Note;                // under the table: a check still running, or nothing saved
};

inline constexpr const char* kHallTitle = N_("ЗАЛ СЛАВЫ");
inline constexpr const char* kHallEmpty = N_("пока пусто");
inline constexpr const char* kHallChecking = N_("запись проверяется…");
inline constexpr const char* kHallNotSaved = N_("не сохранено");
// What half the box's pixels become: the sky's own darkest blue, so the panel reads as filled.
inline constexpr platform::TextColor kHallFill{8, 8, 24};

// Fills the box (clipped to the surface) so text stays readable over any sky without a halo of its
// own: half its 16-bit pixels kHallFill, the rest at a quarter of their brightness.
void DarkenBox(TDirectDrawSurface& surface, int left, int top, int width, int height);

// Draws into the back buffer (the box) and through the canvas (the text), then releases the canvas.
// hint: a last line in green, the way on to the table's runs; none when empty.
void DrawHallPanel(TDirectDrawSurface& surface, platform::TextCanvas& canvas, const HallPanel& panel,
                   std::string_view hint = {});

// The hint under the table while the ship is gone: the pause leads on to it, its runs checked and watched.
std::string HallHint(std::string_view pauseKey);
