// The frame timer's LagCount and the present pacing's deadlines, without a clock.
#include <gtest/gtest.h>

#include <cstdint>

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

TEST(FramePacer, SmallLatenessIsCaughtUpLargeLatenessStartsAfresh) {
    const std::uint64_t hz = 60'000;  // 1000 counts per frame
    platform::FramePacer pacer(hz);
    EXPECT_EQ(pacer.NextDeadline(0), 0u);
    EXPECT_EQ(pacer.NextDeadline(10), 1000u);
    // a frame 100 counts late: the next deadline keeps the old grid
    EXPECT_EQ(pacer.NextDeadline(2100), 2000u);
    EXPECT_EQ(pacer.NextDeadline(2200), 3000u);
    // half a second behind (more than a quarter second): the grid restarts at now
    EXPECT_EQ(pacer.NextDeadline(40'000), 40'000u);
    EXPECT_EQ(pacer.NextDeadline(40'010), 41'000u);
}

}  // namespace
