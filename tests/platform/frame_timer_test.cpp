// The frame timer's LagCount, the present pacing's deadlines and how early a frame's work begins,
// without a clock.
#include <gtest/gtest.h>

#include <cstdint>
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
    EXPECT_EQ(pacer.NextDeadline(start), start) << "the first frame goes at once";
    std::uint64_t last = start;
    for (int frame = 1; frame <= 60; ++frame) {
        last = pacer.NextDeadline(last);  // a present that is exactly on time
    }
    EXPECT_EQ(last, start + hz) << "60 frames later is exactly one second later: no drift from rounding";
}

TEST(FramePacer, AfterALateFrameTheNextFramesKeepTheirSpacingNoneBackToBack) {
    const std::uint64_t hz = 60'000;  // 1000 counts per frame
    struct Case {
        const char* what;
        std::uint64_t late;  // counts after the deadline that the late frame comes
    };
    const Case cases[] = {
        {"a stall of 100 ms (six frames)", 6000},
        {"one count late", 1},
        {"half a frame late", 500},
        {"a stall of ten seconds", 600'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FramePacer pacer(hz);
        std::uint64_t deadline = pacer.NextDeadline(0);
        for (int frame = 0; frame < 3; ++frame) deadline = pacer.NextDeadline(deadline);  // on time
        ASSERT_EQ(deadline, 3000u);
        ASSERT_EQ(pacer.UpcomingDeadline(), std::optional<std::uint64_t>(4000u));

        const std::uint64_t lateAt = 4000 + c.late;
        EXPECT_EQ(pacer.NextDeadline(lateAt), lateAt) << "the late frame goes at once";
        std::uint64_t previous = lateAt;
        for (int frame = 1; frame <= 10; ++frame) {
            EXPECT_EQ(pacer.UpcomingDeadline(), std::optional<std::uint64_t>(previous + 1000));
            const std::uint64_t next = pacer.NextDeadline(previous + 10);  // work done early
            EXPECT_EQ(next - previous, 1000u) << "frame " << frame << " after the late one";
            previous = next;
        }
    }
}

TEST(FramePacer, NothingIsUpcomingBeforeTheFirstFrame) {
    platform::FramePacer pacer(60'000);
    EXPECT_EQ(pacer.UpcomingDeadline(), std::nullopt);
}

TEST(WorkLead, LongestRecentWorkPlusMarginAtMostAFrame) {
    const std::uint64_t hz = 1'000'000;  // microseconds
    const std::uint64_t frame = hz / 60, margin = platform::WorkLead::kMarginUs;
    struct Case {
        const char* what;
        std::vector<std::uint64_t> work;
        std::uint64_t expected;
    };
    const std::size_t window = platform::WorkLead::kFramesRemembered;
    std::vector<std::uint64_t> spikeThenCalm{9000};
    spikeThenCalm.insert(spikeThenCalm.end(), window - 1, 2000);
    std::vector<std::uint64_t> spikeForgotten = spikeThenCalm;
    spikeForgotten.push_back(2500);
    const Case cases[] = {
        {"nothing measured: the whole frame", {}, frame},
        {"steady work", {2000, 2000, 2000}, 2000 + margin},
        {"the longest of the recent frames counts", {2000, 5000, 2000}, 5000 + margin},
        {"a spike is kept for the whole window", spikeThenCalm, 9000 + margin},
        {"and forgotten after it", spikeForgotten, 2500 + margin},
        {"work longer than a frame: no earlier than right after the previous frame", {40'000}, frame},
        {"a late frame (marked 0 here) counts as a whole frame", {2000, 0, 2000}, frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::WorkLead lead(hz);
        for (std::uint64_t w : c.work) {
            if (w == 0) {
                lead.Late();
            } else {
                lead.Add(w);
            }
        }
        EXPECT_EQ(lead.Lead(), c.expected);
    }
}

}  // namespace
