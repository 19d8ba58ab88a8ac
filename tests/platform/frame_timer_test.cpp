// The frame timer's LagCount, the present pacing's deadlines and how early a frame's work begins,
// without a clock; and the sleep, on the real one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/sdl_frame_timer.hpp"

namespace {

TEST(LagCount, UnsignedDifferenceAtLeastOne) {
    struct Case {
        const char* what;
        std::uint32_t previous, now;
        std::int32_t expected;
    };
    // The difference is taken modulo 2^32, then read as signed and raised to at least 1. Across
    // the wrap, 0x00000005 - 0xFFFFFFF0 gives 0x15, which is 21. 1990 - 2000 reads as -10 and
    // 0x80000000 as the most negative value, so both become 1.
    const Case cases[] = {
        {"one refresh at 60 Hz", 1000, 1017, 17},
        {"zero difference counts as 1", 5000, 5000, 1},
        {"across the clock's wrap", 0xFFFFFFF0u, 0x00000005u, 21},
        {"the whole start-up", 0, 1234, 1234},
        {"a clock that went back reads below 1", 2000, 1990, 1},
        {"a gap past the signed range reads negative, so 1", 0, 0x80000000u, 1},
        {"the largest positive gap", 0, 0x7FFFFFFFu, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::LagCount(c.previous, c.now), c.expected);
    }
}

TEST(FramePacer, DeadlinesAreExactlySixtyPerSecondFromTheFirstFrame) {
    const std::uint64_t hz = 1'000'000'000;  // a nanosecond counter
    platform::FramePacer pacer(hz);
    const std::uint64_t start = 5'000'000'000;
    // The first present only fixes where the grid of deadlines starts.
    EXPECT_FALSE(pacer.Presented(start)) << "the first frame is never late";
    // A frame at this rate is 16,666,666.67 counts, not a whole number. Adding a truncated step 60
    // times would end 40 counts short of the second, so the deadlines have to be derived without
    // piling up the rounding. The 59 presents here leave the 60th deadline upcoming.
    for (int frame = 1; frame < 60; ++frame) {
        const std::uint64_t deadline = pacer.UpcomingDeadline().value();
        EXPECT_FALSE(pacer.Presented(deadline - 3'000'000));  // a present 3 ms early, as work done in time gives
    }
    EXPECT_EQ(pacer.UpcomingDeadline(), std::optional<std::uint64_t>(start + hz))
        << "60 frames later is exactly one second later: no drift from rounding, none from early presents";
}

TEST(FramePacer, ALittleLateKeepsTheGridAStallStartsItAfreshWithNoFramesBackToBack) {
    const std::uint64_t hz = 60'000;  // 1000 counts per frame
    struct Case {
        const char* what;
        std::int64_t late;  // counts after the deadline that the present ended (negative: early)
        bool reportedLate;
        std::uint64_t nextDeadline;  // the deadline of the frame after it
    };
    // The frame under test is due at 4000. Up to 500 counts late, half a frame, the next deadline
    // stays on the grid at 5000. Beyond that the grid restarts from the end of the present: 501
    // late ends at 4501, so the next is due at 5501. Late is reported from the first count past
    // the deadline, whether or not the grid moves.
    const Case cases[] = {
        {"early by most of the frame", -900, false, 5000},
        {"exactly on the deadline", 0, false, 5000},
        {"one count late: the next frame has the lead to catch up", 1, true, 5000},
        {"half a frame late, still on the grid", 500, true, 5000},
        {"more than half a frame late is a stall", 501, true, 4501 + 1000},
        {"a stall of 100 ms (six frames)", 6000, true, 10'000 + 1000},
        {"a stall of ten seconds", 600'000, true, 604'000 + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FramePacer pacer(hz);
        pacer.Presented(0);
        // Presents at 800, 1800 and 2800, each 200 counts early, bring the pacer to the deadline
        // at 4000 with its grid untouched.
        for (int frame = 1; frame <= 3; ++frame) ASSERT_FALSE(pacer.Presented(frame * 1000 - 200));  // on time
        ASSERT_EQ(pacer.UpcomingDeadline(), std::optional<std::uint64_t>(4000u));

        const auto end = static_cast<std::uint64_t>(4000 + c.late);
        EXPECT_EQ(pacer.Presented(end), c.reportedLate);
        EXPECT_EQ(pacer.UpcomingDeadline(), std::optional<std::uint64_t>(c.nextDeadline));
        std::uint64_t previous = c.nextDeadline;
        // Ten punctual frames must each get a full 1000 counts. A pacer that made up for the
        // frames lost in a stall would give shorter gaps here.
        for (int frame = 1; frame <= 10; ++frame) {
            EXPECT_FALSE(pacer.Presented(previous - 10)) << "frame " << frame << " after it, on time";
            const std::uint64_t next = pacer.UpcomingDeadline().value();
            EXPECT_EQ(next - previous, 1000u) << "frame " << frame << " after it keeps the spacing";
            previous = next;
        }
    }
}

TEST(FramePacer, NothingIsUpcomingBeforeTheFirstFrame) {
    platform::FramePacer pacer(60'000);
    EXPECT_EQ(pacer.UpcomingDeadline(), std::nullopt);
}

// One frame's cost (microseconds), and whether its present missed the deadline.
struct FrameCost {
    std::uint64_t us;
    bool late;
};

std::vector<FrameCost> Repeat(std::size_t n, FrameCost f) { return std::vector<FrameCost>(n, f); }

// Joins runs of frames in the order they happen; the left side is taken by value, so it can be
// extended and returned.
std::vector<FrameCost> operator+(std::vector<FrameCost> a, const std::vector<FrameCost>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(WorkLead, FollowsAHighPercentileOfRecentFramesPlusASlackThatBacksOffOnMissesAndCreepsBack) {
    const std::uint64_t hz = 1'000'000;  // microseconds
    using L = platform::WorkLead;
    const std::uint64_t frame = hz / 60, least = L::kSlackLeastUs, step = L::kSlackStepUs, creep = L::kSlackCreepUs;
    const std::size_t window = L::kFramesRemembered;
    // The count of slow frames in a full window that still leaves the percentile on a usual frame;
    // one more moves it to the slow cost. The cases below test both sides of this edge.
    const std::size_t tolerated = window * (100 - L::kPercentile) / 100;  // slow frames the percentile passes over
    const FrameCost usual{2000, false}, spike{9000, false};
    struct Case {
        const char* what;
        std::vector<FrameCost> frames;
        std::uint64_t lead;
    };
    // The lead is a high percentile of the remembered costs plus the slack, and at most one frame,
    // here 1,000,000 / 60 = 16,666. Each miss adds a step of slack up to a maximum; each whole run
    // of punctual frames takes one creep off, down to the minimum. In the case where a miss starts
    // the run again, both runs are one frame short, so two steps of slack remain.
    const Case cases[] = {
        {"nothing measured: the whole frame", {}, frame},
        {"steady work: the work and the least slack", Repeat(200, usual), 2000 + least},
        {"the first frame alone is its own percentile", {{3000, false}}, 3000 + least},
        {"one spike among steady frames moves nothing",
         Repeat(60, usual) + Repeat(1, spike) + Repeat(60, usual),
         2000 + least},
        {"as many spikes as the percentile passes over move nothing",
         Repeat(window - tolerated, usual) + Repeat(tolerated, spike),
         2000 + least},
        {"a run of spikes one longer is followed",
         Repeat(window - tolerated - 1, usual) + Repeat(tolerated + 1, spike),
         9000 + least},
        {"and forgotten once it has left the window",
         Repeat(tolerated + 1, spike) + Repeat(window, usual),
         2000 + least},
        {"a miss adds a step of slack", Repeat(100, usual) + Repeat(1, {2000, true}), 2000 + least + step},
        {"each miss another step", Repeat(100, usual) + Repeat(3, {2000, true}), 2000 + least + 3 * step},
        {"up to the most slack", Repeat(100, usual) + Repeat(40, {2000, true}), 2000 + L::kSlackMostUs},
        {"the slack creeps back after a run of frames on time",
         Repeat(3, {2000, true}) + Repeat(L::kOnTimeFramesPerCreep, usual),
         2000 + least + 3 * step - creep},
        {"not before the run is whole",
         Repeat(3, {2000, true}) + Repeat(L::kOnTimeFramesPerCreep - 1, usual),
         2000 + least + 3 * step},
        {"a miss starts the run again",
         Repeat(1, {2000, true}) + Repeat(L::kOnTimeFramesPerCreep - 1, usual) + Repeat(1, {2000, true}) +
             Repeat(L::kOnTimeFramesPerCreep - 1, usual),
         2000 + least + 2 * step},
        {"back to the least slack, never below it",
         Repeat(2, {2000, true}) + Repeat(60 * L::kOnTimeFramesPerCreep, usual),
         2000 + least},
        {"frames longer than a frame: right after the previous present", Repeat(10, {40'000, true}), frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        L lead(hz);
        // The order matters: the window keeps the latest costs, and a miss breaks off the run of
        // punctual frames counted so far.
        for (const FrameCost& f : c.frames) lead.Add(f.us, f.late);
        EXPECT_EQ(lead.Lead(), c.lead);
    }
}

TEST(FrameSchedule, AFramesCostRunsFromWhenItsWorkWasDueToTheEndOfItsPresent) {
    const std::uint64_t hz = 1'000'000;  // microseconds
    const std::uint64_t least = platform::WorkLead::kSlackLeastUs;
    struct Case {
        const char* what;
        std::uint64_t dueBefore;  // how long before the deadline the work was due (0: not waited for)
        std::uint64_t wokeLate;   // how long after it was due the work began
        std::uint64_t work, present;
        std::uint64_t lead;  // the lead afterwards
    };
    // The cost is the end of the present minus the time the work was due, or minus its start if it
    // was not waited for. The late wake-up gives 700 + 1000 + 500 = 2200. Each of these presents
    // ends before its deadline, so the slack stays at its least.
    const Case cases[] = {
        {"a present that blocks counts", 5000, 0, 1000, 3000, 4000 + least},
        {"a late wake-up counts", 5000, 700, 1000, 500, 2200 + least},
        {"work not waited for counts from its start", 0, 0, 1500, 500, 2000 + least},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FrameSchedule schedule(hz);
        EXPECT_EQ(schedule.WorkDue(), std::nullopt) << "nothing paced before the first frame";
        // The arguments are when the work was due, when it began and when the present ended. This
        // first frame starts the pacer's grid at 10,000 and costs nothing.
        schedule.Presented(0, 10'000, 10'000);
        const std::uint64_t deadline = schedule.Pacer.UpcomingDeadline().value();
        const std::uint64_t due = c.dueBefore ? deadline - c.dueBefore : 0;
        // Work that was not waited for has no due time to count from, so it is simply started 4000
        // before the deadline, early enough for its 2000 of work and present.
        const std::uint64_t start = (c.dueBefore ? due : deadline - 4000) + c.wokeLate;
        // two measured frames: the percentile of two is the longer, the first frame cost nothing
        schedule.Presented(due, start, start + c.work + c.present);
        EXPECT_EQ(schedule.Lead.Lead(), c.lead);
        // The next work is due one lead before the next deadline, which ties the pacer and the
        // lead together.
        EXPECT_EQ(schedule.WorkDue(), std::optional<std::uint64_t>(schedule.Pacer.UpcomingDeadline().value() - c.lead));
    }
}

TEST(WaitUntil, NeverReturnsBeforeItsDeadline) {
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    struct Case {
        const char* what;
        std::int64_t fromNowUs;
    };
    const Case cases[] = {
        {"a deadline already past", -5000},
        {"the counter's zero", std::numeric_limits<std::int64_t>::min()},
        {"a microsecond ahead", 1},
        {"less than the sleep's overshoot ahead", 30},
        {"half a millisecond ahead", 500},
        {"a frame ahead", 16'667},
        {"several frames ahead", 50'000},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::uint64_t now = SDL_GetPerformanceCounter();
            // The smallest int64 is a marker, not a time: it makes the deadline exactly 0. It
            // needs its own branch because multiplying it by the counter's frequency would
            // overflow.
            const std::int64_t counts = c.fromNowUs == std::numeric_limits<std::int64_t>::min()
                                            ? -static_cast<std::int64_t>(now)
                                            : c.fromNowUs * static_cast<std::int64_t>(hz) / 1'000'000;
            // A negative offset becomes a huge unsigned number, and the sum wraps round modulo
            // 2^64 to a point before now, as a past deadline needs.
            const std::uint64_t deadline = now + static_cast<std::uint64_t>(counts);
            platform::WaitUntil(deadline);
            // Only the lower bound is checked: the system may wake the thread late by an amount no
            // test can fix.
            EXPECT_GE(SDL_GetPerformanceCounter(), deadline);
        }
    }
}

}  // namespace
