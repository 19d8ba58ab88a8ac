// The wait before a frame's work, in the browser: the page shows a picture only after the script
// hands the browser its turn, and shows it in step with the screen only when it was drawn in an
// animation frame. So the wait is for the browser's next animation frame (ASYNCIFY turns it into a
// return to the browser and a resume inside the frame's callback), and the frame's work and present
// run there. Timers would not do: nested ones are held to 4 ms or more, and they beat against the
// screen's refresh, which showed as frames dropped. The frame's deadline only says which animation
// frame: on a screen faster than 60 Hz, the ones more than half a frame early are let pass.
#include <SDL.h>
#include <emscripten.h>

#include "platform/sdl_frame_timer.hpp"

// clang-format off
EM_ASYNC_JS(void, talv_next_animation_frame, (), {
    await new Promise((resolve) => requestAnimationFrame(resolve));
});
// clang-format on

namespace platform {

void WaitUntil(std::uint64_t deadline) {
    const std::uint64_t halfFrame = SDL_GetPerformanceFrequency() / FramePacer::kFramesPerSecond / 2;
    do talv_next_animation_frame();
    while (SDL_GetPerformanceCounter() + halfFrame < deadline);
}

void PresentRendered(SDL_Renderer* renderer) {
    // SDL's present would sleep on a timer to hand the page its turn, a late wake-up well past the
    // animation frame; the wait before the next frame's work hands it over instead
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    SDL_RenderPresent(renderer);
    SDL_ResetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY);
}

}  // namespace platform
