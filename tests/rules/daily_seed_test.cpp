// The day's seed: values worked out apart from the code (the same finaliser in Python over the
// day count), and the dates the parser must refuse.
#include <gtest/gtest.h>

#include <set>

#include "rules/daily_seed.hpp"

namespace {

using namespace std::chrono;

TEST(DailySeed, KnownDays) {
    struct Case {
        const char* day;
        std::uint32_t seed;
    };
    // Two neighbouring days and a leap day are among the cases; 2026-12-18 gives 63902974 and the
    // day after it 4619301, so consecutive days need not give close seeds.
    const Case cases[] = {
        {"1970-01-01", 4061596}, {"2026-12-18", 63902974}, {"2026-12-19", 4619301}, {"2024-02-29", 84804800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const auto date = ParseDay(c.day);
        // Stops the test on a refused date, since the next line dereferences the result.
        ASSERT_TRUE(date);
        EXPECT_EQ(DailySeed(*date), c.seed);
    }
}

TEST(DailySeed, AYearOfDaysAllDifferAndAreSeedsTheGameCouldDraw) {
    std::set<std::uint32_t> seen;
    // The end day is left out, and 2026 is no leap year, so the loop makes 365 seeds; a repeated
    // one would leave the set smaller than that.
    for (sys_days d = sys_days(2026y / January / 1); d < sys_days(2027y / January / 1); d += days(1)) {
        const std::uint32_t seed = DailySeed(year_month_day(d));
        EXPECT_LT(seed, 86'400'000u);
        seen.insert(seed);
    }
    EXPECT_EQ(seen.size(), 365u);
}

TEST(DailySeed, ParseDayRefusesWhatIsNotADate) {
    // Each text breaks one rule: length, separator, month range, days in the month (2026 has no 29
    // February) or digits only, where a leading sign counts as no digit.
    for (const char* text : {"",
                             "2026-12-1",
                             "2026-12-180",
                             "2026/12/18",
                             "2026-13-01",
                             "2026-02-29",
                             "2026-12-1x",
                             "+026-12-18",
                             "2026-00-10"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDay(text));
    }
    EXPECT_EQ(ParseDay("2024-02-29"), year_month_day(2024y / February / 29));
}

}  // namespace
