/*
 * A linear congruential generator over one global word, which Randomize seeds from the clock.
 */
#include "rules/random.hpp"

#include <chrono>

std::uint32_t RandSeed = 0;

std::int32_t Random(std::int32_t bound) {
    RandSeed = RandSeed * 134775813u + 1u;
    const std::uint64_t product = static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(bound);
    // The upper half scales the state to bound: 2^31 times 10 is 5 * 2^32, so 5 is drawn.
    return static_cast<std::int32_t>(product >> 32);
}

void Randomize() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto sinceMidnight = duration_cast<milliseconds>(now) % duration_cast<milliseconds>(days(1));
    RandSeed = static_cast<std::uint32_t>(sinceMidnight.count());
}
