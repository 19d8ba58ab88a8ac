// DXTimer1 and the 60 Hz pacing of presents. The arithmetic is kept in plain functions so it can
// be checked without a clock.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the previous reading of the 32-bit clock: an unsigned difference, so a wrap
// does no harm, and at least 1 when the difference read as signed is below 1.
std::int32_t LagCount(std::uint32_t previousMs, std::uint32_t nowMs);

// The frame timer: the first reading is taken when the window loads, then every idle pass reads
// the clock and hands the tick the milliseconds since the previous pass.
class DXTimer {
public:
    void Start();          // takes the current time as the previous tick's
    std::int32_t Next();   // reads the clock, returns LagCount, keeps the reading
private:
    std::uint32_t m_previousMs = 0;
};

// Presents on absolute deadlines 1/60 s apart, counted from an anchor in performance-counter
// units so the rate is exactly 60 Hz; more than a quarter second behind, it starts afresh.
class FramePacer {
public:
    explicit FramePacer(std::uint64_t counterHz) : m_counterHz(counterHz) {}
    // The deadline of the frame to present at counter value now; advances to the next frame.
    std::uint64_t NextDeadline(std::uint64_t now);

    static constexpr std::uint64_t kFramesPerSecond = 60;

private:
    std::uint64_t m_counterHz;
    std::uint64_t m_anchor = 0;
    std::uint64_t m_frame = 0;
    bool m_started = false;
};

// Performance-counter readings of one presented frame, handed to measuring tools.
struct FrameTimes {
    std::uint64_t WorkStart = 0;     // the idle pass began: messages, the tick, the upload
    std::uint64_t Ready = 0;         // uploaded, about to wait for the deadline
    std::uint64_t PresentStart = 0;  // the wait is over
    std::uint64_t PresentEnd = 0;    // the present returned
};

// Sleeps the whole milliseconds to the deadline, then yields until it has passed.
void WaitUntil(std::uint64_t deadline);

}  // namespace platform
