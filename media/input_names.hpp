// The input states by name, as input scripts and recorded games write them: "InputUp",
// "InputDown", "InputLeft", "InputRight", "InputButton1" ... "InputButton32".
#pragma once

#include <string_view>

#include "media/input.hpp"

const char* InputStateName(TDXInputState state);
bool InputStateFromName(std::string_view name, TDXInputState& state);  // false for any other name
