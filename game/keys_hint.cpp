#include "game/keys_hint.hpp"

#include "game/hud.hpp"
#include "media/translation.hpp"

namespace {
constexpr int kHintXPx = 20, kHintYPx = 24;  // under the status line (20 px high), over the sky only
}

std::string KeysHintText(std::string_view pauseKey, bool offerLanguage) {
    std::string text = Tr("Alt+Enter или F11 — окно,  ");
    if (!pauseKey.empty()) text.append(pauseKey).append(Tr(" — пауза,  "));
    text += Tr("Esc — выход");
    // in both languages: the player may read neither the line before it nor the menu yet
    if (offerLanguage && !pauseKey.empty())
        text.append("     Язык / Language: ").append(pauseKey).append(" — меню / menu");
    return text;
}

void DrawKeysHint(platform::TextCanvas& canvas, std::string_view text) {
    canvas.SetColor(kHudGreen);
    canvas.SetSizePt(kHudSizePt);
    canvas.TextOut(kHintXPx, kHintYPx, text);
}
