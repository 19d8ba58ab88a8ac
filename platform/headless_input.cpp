// The headless input devices.
#include "platform/headless_input.hpp"

namespace platform {

// Answers from fields the test sets; with no joystick attached, the caller's reading is left as it
// was.
bool HeadlessInput::ReadJoystick(JoystickReading& reading) {
    if (!JoystickAttached) return false;
    reading = Joystick;
    return true;
}

void HeadlessInput::SetKey(std::uint32_t virtualKey, bool down) {
    if (virtualKey < Keys.size()) Keys[virtualKey] = down;
}

}  // namespace platform
