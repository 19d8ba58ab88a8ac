// The wait before a frame's work, on the desktop: one absolute sleep on the monotonic clock.
#include <SDL.h>

#include <time.h>

#include "platform/sdl_frame_timer.hpp"

namespace platform {

void WaitUntil(std::uint64_t deadline) {
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        // SDL's counter may run on a clock of its own (CLOCK_MONOTONIC_RAW, which can't be slept
        // on): the time left is carried over to CLOCK_MONOTONIC, and the loop checks SDL's counter
        // again, so a few microseconds of difference between the clocks cost a second short sleep,
        // never an early return. A signal cutting the sleep short lands here too.
        const std::uint64_t left = deadline - now;
        const std::uint64_t leftNs = left / hz * 1'000'000'000 + left % hz * 1'000'000'000 / hz;
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC, &at);
        const std::uint64_t atNs = static_cast<std::uint64_t>(at.tv_nsec) + leftNs;
        at.tv_sec += static_cast<time_t>(atNs / 1'000'000'000);
        at.tv_nsec = static_cast<long>(atNs % 1'000'000'000);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
}

void PresentRendered(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

}  // namespace platform
