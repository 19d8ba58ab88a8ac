// Writes the back buffer as a PNG picture, so a headless run can be looked at.
#pragma once

#include <cstdint>
#include <string>

#include "platform/surface.hpp"

namespace sim {
// DIR/frame-NNNNNN.png; throws std::runtime_error naming the file when it cannot be written.
void WriteFrame(const TDirectDrawSurface& surface, const std::string& dir, std::int64_t tick);
}  // namespace sim
