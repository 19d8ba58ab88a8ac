// Input states in tests: the states held, as their numbers (a readable value for EXPECT_EQ), and
// a set of states to hold.
#pragma once

#include <initializer_list>
#include <vector>

#include "media/input.hpp"

inline std::vector<int> Held(const TDXInputStates& states) {
    std::vector<int> held;
    for (int s = 0; s < kInputStateCount; ++s)
        if (states.Contains(static_cast<TDXInputState>(s))) held.push_back(s);
    return held;
}

inline TDXInputStates Held(std::initializer_list<TDXInputState> states) {
    TDXInputStates set;
    for (TDXInputState s : states) set.Include(s);
    return set;
}
