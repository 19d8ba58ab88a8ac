// The input states by name, as input scripts and recorded games write them: "InputUp",
// "InputDown", "InputLeft", "InputRight", "InputButton1" ... "InputButton32"; and the device
// readings that bring given states back, for replays and the simulator.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "media/input.hpp"
#include "media/key_bindings.hpp"

const char* InputStateName(TDXInputState state);
bool InputStateFromName(std::string_view name, TDXInputState& state);  // false for any other name

// Keys and joystick buttons under which Sample reads exactly the given states: each direction
// through the first key bound to it, each button through the joystick's button of that number.
struct HeldDevices {
    std::array<bool, 256> Keys{};
    std::uint32_t Buttons = 0;  // bit b-1 for button b
};
HeldDevices DevicesHolding(const TDXInputStates& states, const KeyAssigns& assigns);
