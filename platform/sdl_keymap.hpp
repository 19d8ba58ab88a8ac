// Which Windows virtual-key code a physical key (an SDL scancode) stands for, so the stored key
// bindings can be matched against SDL's keyboard state. No SDL here: scancode and keycode are plain ints.
#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of a scancode by its place on a US keyboard, 0 for a key with none. Keypad
// digits keep their own codes (0x60..0x69) whatever Num Lock says, so keypad 4/5/6 never read as the arrows.
std::uint8_t VirtualKeyOfScancode(int scancode);

// The code as Windows gives it under the player's layout: a key that types a Latin letter is that
// letter (P pauses where the layout puts P: AZERTY's A and M, QWERTZ's Z and Y, Dvorak), a letter
// key that types plain punctuation there is that punctuation's key; anything else, including the
// letter keys of a non-Latin layout, goes by its place. keycode is SDL's for the key under the layout.
std::uint8_t VirtualKeyOfKey(int scancode, std::int32_t keycode);

}  // namespace platform
