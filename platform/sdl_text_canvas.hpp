// The heads-up display's text on the back buffer, drawn with SDL2_ttf from the PT Sans Narrow face
// built into the program.
#pragma once

#include <memory>

#include "platform/surface.hpp"
#include "platform/text_canvas.hpp"

namespace platform {

// Writes onto target's pixels in place (target must be 16-bit RGB565 and outlive the canvas).
// Throws std::runtime_error naming what failed when the font cannot be opened.
std::unique_ptr<TextCanvas> MakeTtfCanvas(TDirectDrawSurface& target);

}  // namespace platform
