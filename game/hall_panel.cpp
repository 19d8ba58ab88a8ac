#include "game/hall_panel.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/hud.hpp"

namespace {
constexpr int kBoxWidthPx = 460;
constexpr int kRowPx = 30;  // the 20-px text with room above and below, so the rows read apart
constexpr int kPaddingPx = 12;
constexpr int kTicksPerSecond = 60;

}  // namespace

// The box is filled, not just dimmed: every other pixel (a checkerboard) is the sky's darkest tone
// and the rest keep a quarter of their brightness, so an enemy flying behind the rows shows as a
// faint shape and never competes with the text.
void DarkenBox(TDirectDrawSurface& surface, int left, int top, int width, int height) {
    if (surface.BitCount() != 16) return;
    const std::uint16_t dark = ToRgb565(kHallFill.R, kHallFill.G, kHallFill.B);
    const int right = std::min(left + width, surface.Width()), bottom = std::min(top + height, surface.Height());
    std::uint8_t* bits = surface.Bits();
    for (int y = std::max(top, 0); y < bottom; ++y) {
        auto* row = bits + static_cast<std::ptrdiff_t>(y) * surface.Pitch();
        for (int x = std::max(left, 0); x < right; ++x) {
            std::uint16_t pixel;
            std::memcpy(&pixel, row + x * 2, 2);
            pixel = ((x + y) & 1) == 0 ? dark
                                       : static_cast<std::uint16_t>((pixel >> 2) & 0x39E7);  // R, G, B divided by four
            std::memcpy(row + x * 2, &pixel, 2);
        }
    }
}

namespace {

// The box's edge as the HUD's texts are drawn: a pale line outside a blue one, so the box stands
// apart from a frame that is already dimmed around it.
void EdgeBox(TDirectDrawSurface& surface, int left, int top, int width, int height) {
    if (surface.BitCount() != 16) return;
    const auto ring = [&surface](int l, int t, int r, int b, platform::TextColor c) {  // r, b inclusive
        const std::uint16_t colour = ToRgb565(c.R, c.G, c.B);
        const auto plot = [&surface, colour](int x, int y) {  // the surface leaves clipping to us
            if (x >= 0 && x < surface.Width() && y >= 0 && y < surface.Height()) surface.SetPixel(x, y, colour);
        };
        for (int x = l; x <= r; ++x) {
            plot(x, t);
            plot(x, b);
        }
        for (int y = t; y <= b; ++y) {
            plot(l, y);
            plot(r, y);
        }
    };
    ring(left, top, left + width - 1, top + height - 1, kHudHalo);
    ring(left + 1, top + 1, left + width - 2, top + height - 2, kHudBlue);
}

std::string Time(long long ticks) {
    const long long seconds = ticks / kTicksPerSecond;
    const long long minutes = seconds / 60, rest = seconds % 60;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}
}  // namespace

std::string HallHint(std::string_view pauseKey) {
    return std::string(pauseKey) + Tr(" — проверить и посмотреть записи");
}

void DrawHallPanel(TDirectDrawSurface& surface, platform::TextCanvas& canvas, const HallPanel& panel,
                   std::string_view hint) {
    const int lines = 1 + std::max<int>(static_cast<int>(panel.Rows.size()), 1) + (panel.Note.empty() ? 0 : 1) +
                      (hint.empty() ? 0 : 1);
    const int height = lines * kRowPx + 2 * kPaddingPx;
    const int left = (surface.Width() - kBoxWidthPx) / 2, top = (surface.Height() - height) / 2;
    DarkenBox(surface, left, top, kBoxWidthPx, height);
    EdgeBox(surface, left, top, kBoxWidthPx, height);

    canvas.SetSizePt(kHudSizePt);
    const auto right = [&](int x, int y, const std::string& text) {
        canvas.TextOut(x - canvas.TextSize(text).Width, y, text);
    };
    int y = top + kPaddingPx;
    canvas.SetColor(kHudBlue);
    canvas.TextOut((surface.Width() - canvas.TextSize(Tr(kHallTitle)).Width) / 2, y, Tr(kHallTitle));
    y += kRowPx;
    if (panel.Rows.empty()) {
        canvas.TextOut(left + 40, y, Tr(kHallEmpty));
        y += kRowPx;
    }
    int place = 1;
    for (const HallPanelRow& row : panel.Rows) {
        canvas.SetColor(row.New ? kHudGreen : kHudBlue);
        right(left + 40, y, std::to_string(place++) + ".");
        canvas.TextOut(left + 52, y, row.Name);
        right(left + 360, y, std::to_string(row.Frags));
        right(left + kBoxWidthPx - kPaddingPx, y, Time(row.Ticks));
        y += kRowPx;
    }
    if (!panel.Note.empty()) {
        canvas.SetColor(kHudBlue);
        canvas.TextOut(left + 52, y, Tr(panel.Note));  // the note is one of the panel's own texts
        y += kRowPx;
    }
    if (!hint.empty()) {
        canvas.SetColor(kHudGreen);
        canvas.TextOut((surface.Width() - canvas.TextSize(hint).Width) / 2, y, hint);
    }
    canvas.Release();
}
