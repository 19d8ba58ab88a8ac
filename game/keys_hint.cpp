#include "game/keys_hint.hpp"

#include "game/hud.hpp"

namespace {
constexpr int kHintXPx = 20, kHintYPx = 24;  // under the status line (20 px high), over the sky only
}

std::string KeysHintText(std::string_view pauseKey) {
    std::string text = "Alt+Enter или F11 — окно,  ";
    if (!pauseKey.empty()) text.append(pauseKey).append(" — пауза,  ");
    return text + "Esc — выход";
}

void DrawKeysHint(platform::TextCanvas& canvas, std::string_view text) {
    canvas.SetColor(kHudGreen);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kHintXPx, kHintYPx, text);
}
