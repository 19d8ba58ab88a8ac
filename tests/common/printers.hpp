// How GoogleTest prints the game's value types, so a failed comparison reads well.
#pragma once

#include <iterator>
#include <ostream>

#include "media/input.hpp"
#include "platform/headless_audio.hpp"
#include "platform/surface.hpp"

// A rectangle as its four values.
inline void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

// A recorded sound call as what it did to which wave.
inline void PrintTo(const platform::AudioCall& call, std::ostream* os) {
    static constexpr const char* kKinds[] = {"load", "play", "stop", "focus", "pause"};
    static_assert(std::size(kKinds) == static_cast<std::size_t>(platform::AudioCallKind::Pause) + 1);
    *os << kKinds[static_cast<int>(call.Kind)] << " " << call.Wave;
}

// The held input states by number.
inline void PrintTo(const TDXInputStates& states, std::ostream* os) {
    *os << "{";
    for (int s = 0; s < kInputStateCount; ++s)
        if (states.Contains(static_cast<TDXInputState>(s))) *os << " " << s;
    *os << " }";
}
