// The floor of presenting cost: a bare SDL program that only clears an 800 x 600 RGB565 back buffer
// and presents it at 60 Hz the way the game does (same window, renderer, texture and pacing: one
// wait before the frame's work, the present right after it).
// usage: present_floor SECONDS   (prints frames and the rate; Escape or a close request ends it too)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl_frame_timer.hpp"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "present_floor: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("present floor",
                                          SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED,
                                          800,
                                          600,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    std::vector<Uint16> backBuffer(800 * 600);
    platform::FrameSchedule schedule(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 end = start + static_cast<Uint64>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
    long frames = 0;
    bool quit = false;
    while (!quit && SDL_GetPerformanceCounter() < end) {
        const Uint64 due = schedule.WorkDue().value_or(0);
        platform::WaitUntil(due);
        const Uint64 workStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) quit = true;
        }
        std::memset(backBuffer.data(), 0, backBuffer.size() * sizeof(Uint16));
        SDL_UpdateTexture(texture, nullptr, backBuffer.data(), 800 * 2);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        schedule.Presented(due, workStart, SDL_GetPerformanceCounter());
        ++frames;
    }
    const double elapsed =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf(
        "present_floor: %ld frames in %.3f s = %.3f Hz\n", frames, elapsed, static_cast<double>(frames) / elapsed);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
