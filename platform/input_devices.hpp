// The input devices as the controls read them: the keyboard as 256 virtual-key states, the first
// joystick as two axes and 32 buttons, and whether the game's window has the keyboard focus.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct JoystickReading {
    std::int32_t X = 0, Y = 0;          // scaled to -1000..1000, 0 inside the 50 % dead zone
    std::uint32_t Buttons = 0;          // bit b-1 for button b, 1..32
};

class InputDevices {
public:
    virtual ~InputDevices() = default;
    virtual bool WindowHasFocus() = 0;
    virtual bool KeyboardOpen() = 0;
    // Windows virtual-key codes 1..255 that are down now.
    virtual void ReadKeys(std::array<bool, 256>& down) = 0;
    // False when no joystick is open (none attached at start, or unplugged since).
    virtual bool ReadJoystick(JoystickReading& reading) = 0;
};

}  // namespace platform
