// DXTimer1 and the 60 Hz pacing of presents. The arithmetic is kept in plain functions so it can
// be checked without a clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct SDL_Renderer;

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
// rate is exactly 60 Hz while frames are on time. A frame's present should have ended by its
// deadline; one a little late leaves the grid alone (the next frame has the lead to catch up), but
// one that comes more than half a frame late is a stall, and the grid starts afresh a whole frame
// after it: the next frames keep their normal spacing instead of running back to back to catch up.
class FramePacer {
public:
    explicit FramePacer(std::uint64_t counterHz) : m_counterHz(counterHz) {}
    // The deadline of the frame in the making; none before the first frame.
    std::optional<std::uint64_t> UpcomingDeadline() const;
    // The frame's present ended at counter value end: whether that was after its deadline. Advances
    // to the next frame.
    bool Presented(std::uint64_t end);

    static constexpr std::uint64_t kFramesPerSecond = 60;

private:
    std::uint64_t m_counterHz;
    std::uint64_t m_anchor = 0;
    std::uint64_t m_frame = 0;
    bool m_started = false;
};

// How long before its deadline a frame's work should begin, so that the input is sampled as late as
// the frame allows: a high percentile of the recent frames' cost (from when the work was due, so a
// late wake-up counts, to the end of the present, so a present that blocks counts) plus a slack.
// One slow frame among many moves nothing; a run of them does. The slack starts small, grows a
// step with each late frame up to a few milliseconds and creeps back while frames are on time.
// Never more than a whole frame: then the work begins right after the previous present.
class WorkLead {
public:
    explicit WorkLead(std::uint64_t counterHz);
    void Add(std::uint64_t frameCounts, bool late);  // one frame's cost; late: its present missed the deadline
    std::uint64_t Lead() const;

    static constexpr std::size_t kFramesRemembered = 120;  // two seconds
    static constexpr std::size_t kPercentile = 95;         // the slowest 5 % of those frames move nothing
    static constexpr std::uint64_t kSlackLeastUs = 500;
    static constexpr std::uint64_t kSlackStepUs = 500;  // added by each late frame
    static constexpr std::uint64_t kSlackMostUs = 4000;
    static constexpr std::uint64_t kSlackCreepUs = 100;  // taken back after each run of on-time frames
    static constexpr int kOnTimeFramesPerCreep = 30;     // half a second

private:
    std::uint64_t m_frameCounts;
    std::uint64_t m_slackLeast, m_slackStep, m_slackMost, m_slackCreep;
    std::uint64_t m_slackCounts;
    std::array<std::uint64_t, kFramesRemembered> m_recent{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    int m_onTimeRun = 0;
};

// The two together: when each frame's work is due, and what each present teaches them.
class FrameSchedule {
public:
    explicit FrameSchedule(std::uint64_t counterHz) : Pacer(counterHz), Lead(counterHz) {}
    // When the next frame's work should begin; none before the first frame.
    std::optional<std::uint64_t> WorkDue() const;
    // A frame presented: its work was due at due (0 when it was not waited for) and began at start;
    // its present ended at end. Returns whether it was late.
    bool Presented(std::uint64_t due, std::uint64_t start, std::uint64_t end);

    FramePacer Pacer;
    WorkLead Lead;
};

// Performance-counter readings of one presented frame, handed to tests and measuring tools.
struct FrameTimes {
    std::uint64_t WorkDue = 0;       // when the wait before the work was to end; 0 when none was paced
    std::uint64_t WorkStart = 0;     // the wait was over: messages, the tick, the upload
    std::uint64_t Ready = 0;         // uploaded
    std::uint64_t Deadline = 0;      // the frame's deadline: its present should have ended by then
    std::uint64_t PresentStart = 0;  // the present was called, at once after the upload
    std::uint64_t PresentEnd = 0;    // the present returned
};

// Sleeps until the performance counter reaches deadline, in one absolute sleep on the monotonic
// clock (no early return, whatever wakes the thread), without a final spin: the sleep overshoots by
// well under the lead's slack, and the lead measures the overshoot with the rest of the frame. In
// the browser it waits for the animation frame the deadline falls in instead.
void WaitUntil(std::uint64_t deadline);

// SDL_RenderPresent, where the wait before the frame's work is the one hand-over of the frame
// (the browser's present would otherwise add a turn of its own).
void PresentRendered(SDL_Renderer* renderer);

}  // namespace platform
