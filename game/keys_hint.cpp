/*
 * Builds, draws and blanks the one line of key help that sits under the HUD's status line. Drawing
 * and blanking share the same origin and text size, so the area cleared matches the text measured.
 */
#include "game/keys_hint.hpp"

#include <algorithm>
#include <cstring>

#include "game/hall_panel.hpp"
#include "game/hud.hpp"
#include "media/translation.hpp"

namespace {
constexpr int kHintXPx = 20, kHintYPx = 24;  // under the status line (20 px high), over the sky only
}

// The language offer needs a pause key to name, so offerLanguage has no effect when pauseKey is
// empty.
std::string KeysHintText(std::string_view pauseKey, bool offerLanguage) {
    std::string text = Tr("Alt+Enter или F11 — окно,  ");
    if (!pauseKey.empty()) text.append(pauseKey).append(Tr(" — пауза,  "));
    text += Tr("Esc — выход");
    // in both languages: the player may read neither the line before it nor the menu yet
    if (offerLanguage && !pauseKey.empty())
        text.append("     Язык / Language: ").append(pauseKey).append(" — меню / menu");
    return text;
}

// Sets colour and size but no halo: the line takes the one the canvas already holds.
void DrawKeysHint(platform::TextCanvas& canvas, std::string_view text) {
    canvas.SetColor(kHudGreen);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kHintXPx, kHintYPx, text);
}

void ClearKeysHint(TDirectDrawSurface& surface, platform::TextCanvas& canvas, std::string_view text) {
    if (surface.BitCount() != 16 || text.empty()) return;
    canvas.SetSizePt(kHudSizePt);
    const platform::TextExtent extent = canvas.TextSize(text);
    const std::uint16_t fill = ToRgb565(kHallFill.R, kHallFill.G, kHallFill.B);
    // Only the right and bottom edges are clipped, since the origin is a fixed point with positive
    // coordinates.
    const int right = std::min(kHintXPx + extent.Width, surface.Width());
    const int bottom = std::min(kHintYPx + extent.Height, surface.Height());
    for (int y = kHintYPx; y < bottom; ++y) {
        std::uint8_t* row = surface.Bits() + static_cast<std::ptrdiff_t>(y) * surface.Pitch();
        for (int x = kHintXPx; x < right; ++x) std::memcpy(row + x * 2, &fill, 2);
    }
}
