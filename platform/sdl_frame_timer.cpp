// The frame timer on SDL's millisecond clock and the present pacing on its performance counter.
#include "platform/sdl_frame_timer.hpp"

#include <SDL.h>

#include <algorithm>

namespace platform {

// The signed reading is what catches a clock that seems to run backwards: from 0xFFFFFFF0 to 0x10
// gives 32, while equal readings, or a difference of 2^31 and more, give 1.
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

std::optional<std::uint64_t> FramePacer::UpcomingDeadline() const {
    if (!m_started) return std::nullopt;
    // Multiplying before dividing keeps rounding from piling up: at 1,000,000 counts a second,
    // frames 1, 2 and 3 fall 16666, 33333 and 50000 after the anchor.
    return m_anchor + m_frame * m_counterHz / kFramesPerSecond;
}

bool FramePacer::Presented(std::uint64_t end) {
    if (m_started) {
        const std::uint64_t deadline = m_anchor + m_frame * m_counterHz / kFramesPerSecond;
        // At 1,000,000 counts a second the tolerance is 8333: an end 5000 past the deadline
        // returns true, yet the next deadline stays on the old grid.
        if (end <= deadline + m_counterHz / kFramesPerSecond / 2) {
            ++m_frame;
            return end > deadline;
        }
    }
    // the first frame, or a stall: the next frame is a whole frame after this one's end
    const bool late = m_started;
    // Set only after late has copied the old value, so the very first frame is not reported as
    // late.
    m_started = true;
    m_anchor = end;
    m_frame = 1;
    return late;
}

WorkLead::WorkLead(std::uint64_t counterHz)
    : m_frameCounts(counterHz / FramePacer::kFramesPerSecond),
      m_slackLeast(counterHz * kSlackLeastUs / 1'000'000),
      m_slackStep(counterHz * kSlackStepUs / 1'000'000),
      m_slackMost(counterHz * kSlackMostUs / 1'000'000),
      m_slackCreep(counterHz * kSlackCreepUs / 1'000'000),
      m_slackCounts(m_slackLeast) {}

void WorkLead::Add(std::uint64_t frameCounts, bool late) {
    m_recent[m_next] = frameCounts;
    m_next = (m_next + 1) % m_recent.size();
    m_count = std::min(m_count + 1, m_recent.size());
    if (late) {
        m_slackCounts = std::min(m_slackCounts + m_slackStep, m_slackMost);
        m_onTimeRun = 0;
    } else if (++m_onTimeRun == kOnTimeFramesPerCreep) {
        // Comparing before subtracting keeps the unsigned slack from wrapping below its least
        // value.
        m_slackCounts = m_slackCounts > m_slackLeast + m_slackCreep ? m_slackCounts - m_slackCreep : m_slackLeast;
        m_onTimeRun = 0;
    }
}

std::uint64_t WorkLead::Lead() const {
    if (m_count == 0) return m_frameCounts;  // nothing measured yet: work right after the previous frame
    // A copy, because nth_element reorders its range and m_recent must stay in ring order for Add
    // to overwrite the oldest entry.
    std::array<std::uint64_t, kFramesRemembered> sorted = m_recent;
    // nearest rank: with few frames measured yet, the percentile is the slowest of them
    const std::size_t rank = (kPercentile * m_count + 99) / 100 - 1;
    // With 120 frames the rank is 113, leaving six places above it; with 19 or fewer it is the
    // last.
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(rank),
                     sorted.begin() + static_cast<std::ptrdiff_t>(m_count));
    return std::min(sorted[rank] + m_slackCounts, m_frameCounts);
}

std::optional<std::uint64_t> FrameSchedule::WorkDue() const {
    const std::optional<std::uint64_t> deadline = Pacer.UpcomingDeadline();
    if (!deadline) return std::nullopt;
    const std::uint64_t lead = Lead.Lead();
    // The lead can exceed a deadline close to the counter's zero; 0 then stands in for a wrapped
    // difference.
    return *deadline > lead ? *deadline - lead : 0;
}

bool FrameSchedule::Presented(std::uint64_t due, std::uint64_t start, std::uint64_t end) {
    const bool late = Pacer.Presented(end);
    // Due 1000, start 1200 and end 5000 cost 4000, so oversleeping lengthens later leads.
    const std::uint64_t from = due != 0 && due < start ? due : start;
    Lead.Add(end > from ? end - from : 0, late);
    return late;
}

}  // namespace platform
