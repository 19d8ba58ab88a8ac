// A line for a new player: the keys that leave full screen, pause and quit, in the HUD's face
// just below its first line, where it covers none of the HUD.
#pragma once

#include <string>
#include <string_view>

#include "platform/surface.hpp"
#include "platform/text_canvas.hpp"

inline constexpr const char* kKeysHint = "Alt+Enter или F11 — окно,  P — пауза,  Esc — выход";

// The line naming pauseKey (a key name such as "P" or "Pause") as the key that pauses; without
// the pause part when pauseKey is empty.
std::string KeysHintText(std::string_view pauseKey, bool offerLanguage = false);

// Writes the line; the canvas is left for the HUD to go on with and release.
void DrawKeysHint(platform::TextCanvas& canvas, std::string_view text);

// Blanks the place where text was written, to the box's dark fill: a frame held with one screen's
// line in it shows another screen's shorter line with no tail of the first behind it.
void ClearKeysHint(TDirectDrawSurface& surface, platform::TextCanvas& canvas, std::string_view text);
