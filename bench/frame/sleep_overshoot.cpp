// How late the frame's wait (platform::WaitUntil) returns on this machine: deadlines 1 to 16 ms
// ahead, as a frame's are, and the lateness of each return on SDL's performance counter. The lead's
// slack has to cover it; a final spin would only be worth its CPU if it were not far below that.
// usage: sleep_overshoot [WAITS]   (default 1000; prints percentiles in microseconds)
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/sdl_frame_timer.hpp"

int main(int argc, char** argv) {
    const int waits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const double usPerCount = 1e6 / static_cast<double>(SDL_GetPerformanceFrequency());
    std::mt19937 rng(1);
    std::uniform_int_distribution<Uint64> ahead(SDL_GetPerformanceFrequency() / 1000,
                                                SDL_GetPerformanceFrequency() / 60);
    std::vector<double> lateUs;
    lateUs.reserve(static_cast<std::size_t>(waits));
    int early = 0;
    for (int i = 0; i < waits; ++i) {
        const Uint64 deadline = SDL_GetPerformanceCounter() + ahead(rng);
        platform::WaitUntil(deadline);
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < deadline) ++early;
        lateUs.push_back(static_cast<double>(now - deadline) * usPerCount);
    }
    std::sort(lateUs.begin(), lateUs.end());
    const auto at = [&](double p) {
        return lateUs[static_cast<std::size_t>(p * static_cast<double>(lateUs.size() - 1))];
    };
    std::printf(
        "sleep_overshoot: %d waits, late by (us) min %.1f, median %.1f, 90th %.1f, 99th %.1f, max %.1f; "
        "returned early %d times\n",
        waits,
        lateUs.front(),
        at(0.5),
        at(0.9),
        at(0.99),
        lateUs.back(),
        early);
    return early == 0 ? 0 : 1;
}
