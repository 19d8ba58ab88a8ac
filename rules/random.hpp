// The one random source. Everything random in the game draws from it, so a seed and an input
// script reproduce a run exactly.
#pragma once

#include <cstdint>

extern std::uint32_t RandSeed;  // the generator's state; readable and settable

// A uniform integer from 0 to bound - 1: the state becomes s * 134775813 + 1 (mod 2^32), and the
// draw is the upper 32 bits of the 64-bit product of the new state and bound.
std::int32_t Random(std::int32_t bound);

// The game's seed: milliseconds since midnight, universal time.
void Randomize();
