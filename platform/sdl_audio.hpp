// The real sound device: SDL2_mixer, one reserved mixer channel per wave.
#pragma once

#include <memory>

#include "platform/audio.hpp"

namespace platform {

// Opens the default output. Null when no device can be opened: the game then runs silent, and says
// nothing about it. SDL's audio subsystem is started here if it is not yet.
std::unique_ptr<Audio> OpenSdlAudio();

}  // namespace platform
