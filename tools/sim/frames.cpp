// talverines-frames: the pictures through SDL2_image's PNG writer, the HUD's text through the
// game's own SDL2_ttf canvas (see frames.hpp).
#include "tools/sim/frames.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/sdl_text_canvas.hpp"
#include "session/printable.hpp"

namespace sim {

const char* const kProgram = "talverines-frames";
const bool kDrawsFrames = true;

platform::HeadlessDisplay::CanvasMaker FrameCanvas() { return &platform::MakeTtfCanvas; }

void WriteFrame(const TDirectDrawSurface& surface, const std::string& dir, std::int64_t tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(tick));
    const std::string path = dir + "/" + name;
    // SDL only reads the pixels here; the cast drops const for its API alone.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> wrapped(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(surface.Bits()),
                                           surface.Width(),
                                           surface.Height(),
                                           16,
                                           surface.Pitch(),
                                           SDL_PIXELFORMAT_RGB565),
        &SDL_FreeSurface);
    if (!wrapped || IMG_SavePNG(wrapped.get(), path.c_str()) != 0)
        throw std::runtime_error(Printable(path) + ": cannot be written: " + SDL_GetError());
}

}  // namespace sim
