// The browser build's simulator writes no pictures: it has no PNG writer (SDL2_image is not among
// the libraries built for it). Asking for frames there fails with the reason at the first one.
#include <stdexcept>

#include "tools/sim/frames.hpp"

namespace sim {

void WriteFrame(const TDirectDrawSurface&, const std::string&, std::int64_t) {
    throw std::runtime_error("frames are not written by the browser build of talverines-sim (no PNG writer)");
}

}  // namespace sim
