// The pictures of a run, drawn by talverines-frames alone. Their PNG writer and the HUD's text come
// through SDL, which brings the X11 client libraries with it; talverines-sim, run by CI and by
// scripts on machines with no display, keeps them out. Both programs are built from main.cpp, with
// frames.cpp or no_frames.cpp behind this seam.
#pragma once

#include <cstdint>
#include <string>

#include "platform/headless_display.hpp"
#include "platform/surface.hpp"

namespace sim {
// the program's name, in its messages and usage
extern const char* const kProgram;
// whether --frames and --frame-every are taken; talverines-sim refuses them, naming talverines-frames
extern const bool kDrawsFrames;
// the canvas the pictures' HUD text is drawn on
platform::HeadlessDisplay::CanvasMaker FrameCanvas();
// DIR/frame-NNNNNN.png; throws std::runtime_error naming the file when it cannot be written.
void WriteFrame(const TDirectDrawSurface& surface, const std::string& dir, std::int64_t tick);
}  // namespace sim
