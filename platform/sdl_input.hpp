// The real input devices: SDL's keyboard state and the first joystick SDL reports.
#pragma once

#include <memory>

#include "platform/input_devices.hpp"

struct SDL_Window;

namespace platform {

// Opens the keyboard and, if SDL reports one, joystick 0; a later joystick is not used, and none is
// no error. Call after SDL_Init (video, joystick, events). The focus test compares SDL's keyboard
// focus with window; a null window has no focus to lose (for tests without a window).
std::unique_ptr<InputDevices> OpenSdlInput(SDL_Window* window);

}  // namespace platform
