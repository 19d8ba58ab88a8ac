// The frame timer on SDL's millisecond clock and the present pacing on its performance counter.
#include "platform/sdl_frame_timer.hpp"

#include <SDL.h>

namespace platform {

std::int32_t LagCount(std::uint32_t previousMs, std::uint32_t nowMs) {
    const std::uint32_t elapsed = nowMs - previousMs;
    const auto asSigned = static_cast<std::int32_t>(elapsed);
    return asSigned < 1 ? 1 : asSigned;
}

void DXTimer::Start() {
    m_previousMs = SDL_GetTicks();
}

std::int32_t DXTimer::Next() {
    const std::uint32_t now = SDL_GetTicks();
    const std::int32_t lag = LagCount(m_previousMs, now);
    m_previousMs = now;
    return lag;
}

std::uint64_t FramePacer::NextDeadline(std::uint64_t now) {
    const std::uint64_t maxBehind = m_counterHz / 4;
    std::uint64_t deadline = m_anchor + m_frame * m_counterHz / kFramesPerSecond;
    if (!m_started || (now > deadline && now - deadline > maxBehind)) {
        // the first frame, or one so late that catching up would race: this frame goes now
        m_started = true;
        m_anchor = now;
        m_frame = 0;
        deadline = now;
    }
    ++m_frame;
    return deadline;
}

void WaitUntil(std::uint64_t deadline) {
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        const std::uint64_t msLeft = (deadline - now) * 1000 / hz;
        SDL_Delay(msLeft >= 1 ? static_cast<Uint32>(msLeft) : 0);
    }
}

}  // namespace platform
