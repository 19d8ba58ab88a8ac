// The random source's sequence, worked out by hand from s := s * 134775813 + 1 and the upper
// half of the product with the bound.
#include <gtest/gtest.h>

#include <vector>

#include "rules/random.hpp"

namespace {

TEST(Random, SequenceFromASeed) {
    struct Case {
        const char* what;
        std::uint32_t seed;
        std::vector<std::int32_t> bounds, expected;
    };
    const Case cases[] = {
        {"seed 0", 0, {100, 100, 100, 500, 20, 2147483647}, {0, 3, 86, 101, 5, 1442366880}},
        {"seed 12345", 12345, {100, 100, 100, 500, 20, 2147483647}, {38, 28, 7, 276, 12, 733578529}},
        {"the state wraps at 2^32", 0xFFFFFFFFu, {1, 7, 1000}, {0, 1, 519}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RandSeed = c.seed;
        std::vector<std::int32_t> got;
        for (std::int32_t bound : c.bounds) got.push_back(Random(bound));
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
