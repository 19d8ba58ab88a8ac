// talverines-sim: no pictures, so no SDL and no X11 in the program (see frames.hpp).
#include <stdexcept>

#include "tools/sim/frames.hpp"

namespace sim {

const char* const kProgram = "talverines-sim";
const bool kDrawsFrames = false;

platform::HeadlessDisplay::CanvasMaker FrameCanvas() { return {}; }

void WriteFrame(const TDirectDrawSurface&, const std::string&, std::int64_t) {
    throw std::logic_error("talverines-sim draws no frames");  // the options were refused before any run
}

}  // namespace sim
