// The wait before a frame's work, in the browser: a sleep there must hand the page its turn (a
// blocking one would spin the page's only thread, and no picture would ever be shown), so it is
// Emscripten's, which ASYNCIFY turns into a return to the browser and a resume. The browser's
// timers wake late by a millisecond or more, which the work lead counts with the rest of the frame;
// the wait ends up to a millisecond early rather than sleep a whole timer's step more.
#include <SDL.h>
#include <emscripten.h>

#include "platform/sdl_frame_timer.hpp"

namespace platform {

void WaitUntil(std::uint64_t deadline) {
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    // every frame gives the browser at least one turn, a late one too: only then does the page
    // show the last picture and hand over the keys
    for (bool yielded = false;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const std::uint64_t leftMs = now >= deadline ? 0 : (deadline - now) * 1000 / hz;
        if (yielded && leftMs == 0) return;  // under a millisecond: finer than the browser's timers
        emscripten_sleep(static_cast<unsigned>(leftMs));
        yielded = true;
    }
}

}  // namespace platform
