// The frame timer on SDL's millisecond clock and the present pacing on its performance counter.
#include "platform/sdl_frame_timer.hpp"

#include <SDL.h>

#include <algorithm>

namespace platform {

std::int32_t LagCount(std::uint32_t previousMs, std::uint32_t nowMs) {
    const std::uint32_t elapsed = nowMs - previousMs;
    const auto asSigned = static_cast<std::int32_t>(elapsed);
    return asSigned < 1 ? 1 : asSigned;
}

void DXTimer::Start() { m_previousMs = SDL_GetTicks(); }

std::int32_t DXTimer::Next() {
    const std::uint32_t now = SDL_GetTicks();
    const std::int32_t lag = LagCount(m_previousMs, now);
    m_previousMs = now;
    return lag;
}

std::uint64_t FramePacer::NextDeadline(std::uint64_t now) {
    std::uint64_t deadline = m_anchor + m_frame * m_counterHz / kFramesPerSecond;
    if (!m_started || now > deadline) {
        // the first frame, or a late one: it goes now and the next is a whole frame after it
        m_started = true;
        m_anchor = now;
        m_frame = 0;
        deadline = now;
    }
    ++m_frame;
    return deadline;
}

std::optional<std::uint64_t> FramePacer::UpcomingDeadline() const {
    if (!m_started) return std::nullopt;
    return m_anchor + m_frame * m_counterHz / kFramesPerSecond;
}

WorkLead::WorkLead(std::uint64_t counterHz)
    : m_frameCounts(counterHz / FramePacer::kFramesPerSecond), m_marginCounts(counterHz * kMarginUs / 1'000'000) {}

void WorkLead::Add(std::uint64_t workCounts) {
    m_recent[m_next] = workCounts;
    m_next = (m_next + 1) % m_recent.size();
    m_any = true;
}

void WorkLead::Late() { Add(m_frameCounts); }

std::uint64_t WorkLead::Lead() const {
    if (!m_any) return m_frameCounts;  // nothing measured yet: work right after the previous frame
    std::uint64_t longest = 0;
    for (std::uint64_t w : m_recent) longest = std::max(longest, w);
    return std::min(longest + m_marginCounts, m_frameCounts);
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
