// The input states held, as their numbers: a readable value for EXPECT_EQ.
#pragma once

#include <vector>

#include "media/input.hpp"

inline std::vector<int> Held(const TDXInputStates& states) {
    std::vector<int> held;
    for (int s = 0; s < kInputStateCount; ++s)
        if (states.Contains(static_cast<TDXInputState>(s))) held.push_back(s);
    return held;
}
