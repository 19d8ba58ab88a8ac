// Which Windows virtual-key code a physical key (an SDL scancode) stands for, so the stored key
// bindings can be matched against SDL's keyboard state. No SDL here: the scancode is a plain int.
#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of a scancode, 0 for a key with none. Keypad digits keep their own codes
// (0x60..0x69) whatever Num Lock says, so keypad 4/5/6 never read as the arrows.
std::uint8_t VirtualKeyOfScancode(int scancode);

}  // namespace platform
