// DXTimer1 and the 60 Hz pacing of presents. The arithmetic is kept in plain functions so it can
// be checked without a clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Milliseconds since the previous reading of the 32-bit clock: an unsigned difference, so a wrap
// does no harm, and at least 1 when the difference read as signed is below 1.
std::int32_t LagCount(std::uint32_t previousMs, std::uint32_t nowMs);

// The frame timer: the first reading is taken when the window loads, then every idle pass reads
// the clock and hands the tick the milliseconds since the previous pass.
class DXTimer {
public:
    void Start();         // takes the current time as the previous tick's
    std::int32_t Next();  // reads the clock, returns LagCount, keeps the reading
private:
    std::uint32_t m_previousMs = 0;
};

// Presents 1/60 s apart, on deadlines counted from an anchor in performance-counter units so the
// rate is exactly 60 Hz while frames are on time. A frame that comes after its deadline goes at once
// and the grid starts afresh from it: after a stall the next frames keep their normal spacing
// instead of running back to back to catch up.
class FramePacer {
public:
    explicit FramePacer(std::uint64_t counterHz) : m_counterHz(counterHz) {}
    // The deadline of the frame to present at counter value now; advances to the next frame.
    std::uint64_t NextDeadline(std::uint64_t now);
    // The deadline the next NextDeadline will give when on time; none before the first frame.
    std::optional<std::uint64_t> UpcomingDeadline() const;

    static constexpr std::uint64_t kFramesPerSecond = 60;

private:
    std::uint64_t m_counterHz;
    std::uint64_t m_anchor = 0;
    std::uint64_t m_frame = 0;
    bool m_started = false;
};

// How long before its deadline a frame's work should begin, so that the input is sampled as late
// as the frame allows: the longest work (messages, tick, upload) of the recent frames plus a
// margin for the wake-up and the scheduler, never more than a whole frame. A frame whose work
// outgrew its lead and came late counts as a whole frame's work, so after such a miss the work
// starts right after the previous frame again until the recent frames have all been on time.
class WorkLead {
public:
    explicit WorkLead(std::uint64_t counterHz);
    void Add(std::uint64_t workCounts);  // one frame's work, from the end of its wait to its upload
    void Late();                         // the frame's work outgrew its lead and missed the deadline
    std::uint64_t Lead() const;

    static constexpr std::size_t kFramesRemembered = 120;  // a stall stops counting after two seconds
    static constexpr std::uint64_t kMarginUs = 1000;

private:
    std::uint64_t m_frameCounts;
    std::uint64_t m_marginCounts;
    std::array<std::uint64_t, kFramesRemembered> m_recent{};
    std::size_t m_next = 0;
    bool m_any = false;
};

// Performance-counter readings of one presented frame, handed to measuring tools.
struct FrameTimes {
    std::uint64_t WorkDue = 0;       // when the wait before the work was to end; 0 when none was paced
    std::uint64_t WorkStart = 0;     // the wait was over: messages, the tick, the upload
    std::uint64_t Ready = 0;         // uploaded, about to wait for the deadline
    std::uint64_t Deadline = 0;      // the frame's deadline
    std::uint64_t PresentStart = 0;  // the wait for the deadline is over
    std::uint64_t PresentEnd = 0;    // the present returned
};

// Sleeps the whole milliseconds to the deadline, then yields until it has passed.
void WaitUntil(std::uint64_t deadline);

}  // namespace platform
