// What a player can rebind: the ship's four moves and its fire (levels, sampled into input states)
// and the pause and new-game commands (presses), each on the keyboard and on a pad. The hidden
// keys stay as stored; no pad input reaches the hidden states.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "media/input_states.hpp"
#include "media/key_bindings.hpp"
#include "platform/input_devices.hpp"
#include "platform/virtual_keys.hpp"

enum class ControlAction : int { Up, Down, Left, Right, Fire, Pause, NewGame };
constexpr int kControlActionCount = 7;
constexpr std::size_t kActionSlots = 3;  // as many keys as a row of the stored bindings has slots
constexpr std::size_t kPadSlots = 4;

// The names the settings file uses: "up", "down", "left", "right", "fire", "pause", "new_game".
const char* ControlActionName(ControlAction action);
std::optional<ControlAction> ControlActionOfName(std::string_view name);
// The state a move or fire sets (InputButton1..InputButton5); nullopt for pause and new game.
std::optional<TDXInputState> StateOfAction(ControlAction action);

using PadBindings = std::array<std::array<platform::PadInput, kPadSlots>, kControlActionCount>;
// D-pad and left stick move, the south button and the right trigger fire, Start pauses, Back
// starts a new game.
PadBindings DefaultPadBindings();

// The pause and new-game keys (virtual-key codes, 0 for an empty slot): P and Pause, Enter.
struct CommandKeys {
    std::array<std::uint16_t, kActionSlots> Pause{'P', vk::kPause, 0};
    std::array<std::uint16_t, kActionSlots> NewGame{vk::kReturn, 0, 0};
};

// The left stick's radial dead zone: XInput's recommended 7849 of 32767 (24 %), which covers the
// rest-position drift of worn sticks; measured on the stick's length, so a diagonal push counts as
// soon as a straight one does.
constexpr std::int32_t kStickDeadZone = 7849;
// A trigger counts as pulled past XInput's threshold, 30 of 255.
constexpr std::int32_t kTriggerThreshold = 30 * 32767 / 255;

// Whether a pad input is held in a reading. A stick's half axis is held when the stick is out of
// its dead zone and points within 67.5 degrees of that way, so a stick gives eight directions and
// a diagonal sets two.
bool PadInputHeld(const platform::PadReading& reading, platform::PadInput input);

// The input states a pad's reading sets through its move and fire bindings.
TDXInputStates PadStates(const platform::PadReading& reading, const PadBindings& bindings);

// Rebinding by pressing. The hidden keys open the ship's secret modes, Escape quits and F11
// switches the screen: none of them can be bound to an action.
enum class KeyRefusal { None, Hidden, Quits, SwitchesScreen };
KeyRefusal RefusedKey(std::uint16_t virtualKey);

// An action's keys as the player sees them (0 for an empty slot): the moves and fire through
// their rows of the key bindings, pause and new game through the command keys.
using ActionKeys = std::array<std::uint16_t, kActionSlots>;
ActionKeys KeysOfAction(const KeyAssigns& keys, const CommandKeys& commands, ControlAction action);
// The key becomes the action's only key. Another action that held it takes the action's former
// first key in its place, so the two swap and neither is left without a key. A refused key
// changes nothing and returns false.
bool BindKeyByPress(KeyAssigns& keys, CommandKeys& commands, ControlAction action, std::uint16_t virtualKey);
// The button becomes the action's only button (its stick and trigger halves stay); another action
// that held it takes the action's former first button in its place. Pause and new game take only
// buttons, as a press is what they wait for.
void BindPadButtonByPress(PadBindings& pad, ControlAction action, int button);
