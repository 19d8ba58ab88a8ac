/*
 * Translates input states to and from their text names through one table, and turns a set of
 * states back into the key and button readings that would produce it.
 */
#include "media/input_names.hpp"

#include <array>
#include <string>

namespace {
// The order must match TDXInputState, since a state's value is its index here.
constexpr std::array<const char*, kInputStateCount> kNames = {
    "InputUp",       "InputDown",     "InputLeft",     "InputRight",    "InputButton1",  "InputButton2",
    "InputButton3",  "InputButton4",  "InputButton5",  "InputButton6",  "InputButton7",  "InputButton8",
    "InputButton9",  "InputButton10", "InputButton11", "InputButton12", "InputButton13", "InputButton14",
    "InputButton15", "InputButton16", "InputButton17", "InputButton18", "InputButton19", "InputButton20",
    "InputButton21", "InputButton22", "InputButton23", "InputButton24", "InputButton25", "InputButton26",
    "InputButton27", "InputButton28", "InputButton29", "InputButton30", "InputButton31", "InputButton32",
};
}  // namespace

// There is no range check: the state must be 0 to 35.
const char* InputStateName(TDXInputState state) { return kNames[static_cast<std::size_t>(state)]; }

// The match is exact, including case; on failure the caller's state is left untouched.
bool InputStateFromName(std::string_view name, TDXInputState& state) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            state = static_cast<TDXInputState>(i);
            return true;
        }
    }
    return false;
}

HeldDevices DevicesHolding(const TDXInputStates& states, const KeyAssigns& assigns) {
    HeldDevices held;
    for (int state = InputUp; state <= InputRight; ++state) {
        const std::uint32_t key = assigns[static_cast<std::size_t>(state)][0];
        // An empty slot marks key 0, which TDXInput ignores when it reads the keyboard.
        if (key < held.Keys.size() && states.Contains(static_cast<TDXInputState>(state))) held.Keys[key] = true;
    }
    for (int button = 1; button <= 32; ++button)
        if (states.Contains(static_cast<TDXInputState>(InputButton1 + button - 1))) held.Buttons |= 1u << (button - 1);
    return held;
}
