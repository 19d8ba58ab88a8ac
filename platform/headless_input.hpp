// Input devices whose keys, joystick, pad and focus a test or the simulator sets directly.
#pragma once

#include "platform/input_devices.hpp"

namespace platform {

class HeadlessInput final : public InputDevices {
public:
    bool WindowHasFocus() override { return Focused; }
    bool KeyboardOpen() override { return KeyboardIsOpen; }
    void ReadKeys(std::array<bool, 256>& down) override { down = Keys; }
    bool ReadJoystick(JoystickReading& reading) override;
    bool ReadPad(PadReading& reading) override {
        if (PadInUse) reading = Pad;
        return PadInUse;
    }

    void SetKey(std::uint32_t virtualKey, bool down);  // codes beyond 255 name no key: ignored

    std::array<bool, 256> Keys{};
    bool Focused = true;
    bool KeyboardIsOpen = true;
    bool JoystickAttached = false;  // false: no joystick, as if none was there or it was unplugged
    JoystickReading Joystick;
    bool PadInUse = false;  // false: no pad, as if none was there or it was pulled out
    PadReading Pad;
};

}  // namespace platform
