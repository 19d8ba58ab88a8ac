/*
 * Maps the player's actions to keys and pad inputs, reads a pad through those bindings, and
 * changes them from a press. Movement and fire have an input state, and their keys live in the key
 * table's row for it; pause and new game have none, so their keys sit in separate command slots
 * and code here handles them apart. Both binding functions swap: the action that held the pressed
 * input receives the one the rebound action gives up.
 */
#include "media/controls.hpp"

namespace {

// Indexed by the action's enum value, so the order must follow ControlAction. A name left out
// would leave a null pointer for the lookup by name to compare against.
constexpr std::array<const char*, kControlActionCount> kActionNames = {
    "up", "down", "left", "right", "fire", "pause", "new_game"};

using platform::PadInput;
constexpr PadInput Button(int index) { return {PadInput::Kind::Button, static_cast<std::uint8_t>(index)}; }
constexpr PadInput Minus(int axis) { return {PadInput::Kind::AxisNegative, static_cast<std::uint8_t>(axis)}; }
constexpr PadInput Plus(int axis) { return {PadInput::Kind::AxisPositive, static_cast<std::uint8_t>(axis)}; }

// sin²(22.5°) in ten-thousandths: an axis counts when it carries more than that share of the push
constexpr std::int64_t kSectorShare = 1464;

// Tells whether the stick is pushed into one half of one axis. It weighs both axes of the stick,
// so a diagonal push holds two directions while a slight drift to the side holds just one.
bool StickHalfHeld(const platform::PadReading& reading, int axis, bool positive) {
    const bool isX = axis == platform::kPadLeftX || axis == platform::kPadRightX;
    // The stick's Y axis is numbered directly after its X, so either axis leads to the pair.
    const int xAxis = isX ? axis : axis - 1;
    const std::int64_t x = reading.Axes[static_cast<std::size_t>(xAxis)];
    const std::int64_t y = reading.Axes[static_cast<std::size_t>(xAxis + 1)];
    const std::int64_t length2 = x * x + y * y;
    // Comparing squares gives a round dead zone without a square root; 64 bits are needed because
    // the products below outgrow 32.
    if (length2 <= static_cast<std::int64_t>(kStickDeadZone) * kStickDeadZone) return false;
    const std::int64_t along = isX ? x : y;
    if (positive ? along <= 0 : along >= 0) return false;
    // With x = 20000 and y = 10000, beyond the dead zone, y counts: 1.0e12 is above 7.32e11. With
    // y = 5000 it does not: 2.5e11 is below 6.22e11.
    return along * along * 10000 > length2 * kSectorShare;
}

}  // namespace

const char* ControlActionName(ControlAction action) { return kActionNames[static_cast<std::size_t>(action)]; }

std::optional<ControlAction> ControlActionOfName(std::string_view name) {
    for (std::size_t i = 0; i < kActionNames.size(); ++i)
        if (name == kActionNames[i]) return static_cast<ControlAction>(i);
    return std::nullopt;
}

// Pause and new game yield nothing, so a caller must rule them out before dereferencing the
// result.
std::optional<TDXInputState> StateOfAction(ControlAction action) {
    switch (action) {
        case ControlAction::Up: return InputButton1;
        case ControlAction::Down: return InputButton2;
        case ControlAction::Left: return InputButton3;
        case ControlAction::Right: return InputButton4;
        case ControlAction::Fire: return InputButton5;
        case ControlAction::Pause:
        case ControlAction::NewGame: break;
    }
    return std::nullopt;
}

PadBindings DefaultPadBindings() {
    using namespace platform;
    PadBindings b{};
    b[static_cast<std::size_t>(ControlAction::Up)] = {Button(kPadDpadUp), Minus(kPadLeftY)};
    b[static_cast<std::size_t>(ControlAction::Down)] = {Button(kPadDpadDown), Plus(kPadLeftY)};
    b[static_cast<std::size_t>(ControlAction::Left)] = {Button(kPadDpadLeft), Minus(kPadLeftX)};
    b[static_cast<std::size_t>(ControlAction::Right)] = {Button(kPadDpadRight), Plus(kPadLeftX)};
    b[static_cast<std::size_t>(ControlAction::Fire)] = {Button(kPadA), Plus(kPadRightTrigger)};
    b[static_cast<std::size_t>(ControlAction::Pause)] = {Button(kPadStart)};
    b[static_cast<std::size_t>(ControlAction::NewGame)] = {Button(kPadBack)};
    return b;
}

bool PadInputHeld(const platform::PadReading& reading, platform::PadInput input) {
    switch (input.Is) {
        case PadInput::Kind::None: return false;
        case PadInput::Kind::Button:
            // An index past the pad's buttons, as a stored binding might hold, reads as not held.
            return input.Index < platform::kPadButtonCount && (reading.Buttons & (1u << input.Index)) != 0;
        case PadInput::Kind::AxisNegative:
        case PadInput::Kind::AxisPositive: {
            if (input.Index >= platform::kPadAxisCount) return false;
            const bool positive = input.Is == PadInput::Kind::AxisPositive;
            if (input.Index >= platform::kPadLeftTrigger)  // a trigger rests at 0 and only pulls one way
                return positive && reading.Axes[input.Index] > kTriggerThreshold;
            return StickHalfHeld(reading, input.Index, positive);
        }
    }
    return false;
}

// Gathers the held states for movement and fire. Opposite directions can both be included, for
// example with the d-pad left and the stick right.
TDXInputStates PadStates(const platform::PadReading& reading, const PadBindings& bindings) {
    TDXInputStates states;
    for (int a = 0; a < kControlActionCount; ++a) {
        const std::optional<TDXInputState> state = StateOfAction(static_cast<ControlAction>(a));
        if (!state) continue;
        for (const PadInput& input : bindings[static_cast<std::size_t>(a)]) {
            if (PadInputHeld(reading, input)) {
                states.Include(*state);
                break;
            }
        }
    }
    return states;
}

KeyRefusal RefusedKey(std::uint16_t virtualKey) {
    switch (virtualKey) {
        case vk::kHiddenFirst:
        case vk::kHiddenSecond:
        case vk::kHiddenThird:
        case vk::kHiddenFourth:
        case vk::kHiddenFunction: return KeyRefusal::Hidden;
        case vk::kEscape: return KeyRefusal::Quits;
        case vk::kF11: return KeyRefusal::SwitchesScreen;
        // Zero marks an empty slot in the bindings, so it cannot be bound as a key; codes above
        // 0xFF are refused the same way.
        default: return virtualKey == 0 || virtualKey > 0xFF ? KeyRefusal::Hidden : KeyRefusal::None;
    }
}

namespace {
// the action's keys, where they are kept: a row of the key bindings or a command's slots
struct KeySlots {
    // Exactly one of the two pointers is set. They point into the caller's bindings, so Set
    // changes those directly, even on a const KeySlots.
    std::uint32_t* Row = nullptr;
    std::uint16_t* Command = nullptr;
    std::uint16_t Get(std::size_t i) const { return Row ? static_cast<std::uint16_t>(Row[i]) : Command[i]; }
    void Set(std::size_t i, std::uint16_t key) const {
        if (Row)
            Row[i] = key;
        else
            Command[i] = key;
    }
};

KeySlots SlotsOf(KeyAssigns& keys, CommandKeys& commands, ControlAction action) {
    // The commands are tested first because StateOfAction has no value for them to dereference
    // below.
    if (action == ControlAction::Pause) return {nullptr, commands.Pause.data()};
    if (action == ControlAction::NewGame) return {nullptr, commands.NewGame.data()};
    return {keys[static_cast<std::size_t>(*StateOfAction(action))].data(), nullptr};
}
}  // namespace

ActionKeys KeysOfAction(const KeyAssigns& keys, const CommandKeys& commands, ControlAction action) {
    if (action == ControlAction::Pause) return commands.Pause;
    if (action == ControlAction::NewGame) return commands.NewGame;
    ActionKeys out{};
    const auto& row = keys[static_cast<std::size_t>(*StateOfAction(action))];
    for (std::size_t i = 0; i < kActionSlots; ++i) out[i] = static_cast<std::uint16_t>(row[i]);
    return out;
}

// Gives the action this key alone, clearing its further slots. For example, with Up on 87 and Left
// on 65, binding Up to 65 puts 87 in Left's slot. A refused key returns false before anything is
// written.
bool BindKeyByPress(KeyAssigns& keys, CommandKeys& commands, ControlAction action, std::uint16_t virtualKey) {
    if (RefusedKey(virtualKey) != KeyRefusal::None) return false;
    const KeySlots mine = SlotsOf(keys, commands, action);
    // Read before the loop, since the slots are overwritten at the end; if it is 0, the other
    // action's slot simply becomes empty.
    const std::uint16_t former = mine.Get(0);
    for (int a = 0; a < kControlActionCount; ++a) {
        if (static_cast<ControlAction>(a) == action) continue;
        const KeySlots other = SlotsOf(keys, commands, static_cast<ControlAction>(a));
        bool taken = false;
        for (std::size_t i = 0; i < kActionSlots; ++i) {
            if (other.Get(i) != virtualKey) continue;
            other.Set(i, taken ? 0 : former);  // the swap; a second slot of the same key just empties
            taken = true;
        }
    }
    for (std::size_t i = 0; i < kActionSlots; ++i) mine.Set(i, i == 0 ? virtualKey : 0);
    return true;
}

// Replaces the action's buttons but keeps its axes. From the defaults, binding Fire to Start gives
// Pause the A button and leaves Fire with Start and the right trigger.
void BindPadButtonByPress(PadBindings& pad, ControlAction action, int button) {
    const PadInput pressed = Button(button);
    auto& mine = pad[static_cast<std::size_t>(action)];
    // Stays empty when the action had no button, and the other action then loses the pressed one
    // without a replacement.
    PadInput former{};
    for (const PadInput& input : mine)
        if (input.Is == PadInput::Kind::Button) {
            former = input;
            break;
        }
    for (int a = 0; a < kControlActionCount; ++a) {
        if (static_cast<ControlAction>(a) == action) continue;
        bool taken = false;
        for (PadInput& input : pad[static_cast<std::size_t>(a)]) {
            if (input != pressed) continue;
            input = taken ? PadInput{} : former;
            taken = true;
        }
    }
    std::array<PadInput, kPadSlots> kept{};
    std::size_t n = 0;
    kept[n++] = pressed;
    // Axes move up behind the new button in their old order; other buttons are dropped, and the
    // bound on n drops an axis that no longer fits.
    for (const PadInput& input : mine)
        if (input.Is != PadInput::Kind::Button && input.Is != PadInput::Kind::None && n < kPadSlots) kept[n++] = input;
    mine = kept;
}
