#include "game/keys_hint.hpp"

#include "game/hud.hpp"

namespace {
constexpr int kHintXPx = 20, kHintYPx = 24;  // under the status line (20 px high), over the sky only
}

void DrawKeysHint(platform::TextCanvas& canvas, const char* text) {
    canvas.SetColor(kHudGreen);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kHintXPx, kHintYPx, text);
}
