/*
 * Turns the [keys] and [pad] lines of the settings file into bindings laid over the defaults.
 * ReadControls starts from a default Controls, collects each section's lines and passes them to
 * BindKeys and BindPad. Both hand the work to BindLines, giving it a resolve function that turns a
 * name into a slot or a fault, and an apply function that stores a finished set of slots. Nothing
 * is stored until a whole line has resolved, so a refused line leaves its action as it was and
 * adds a message.
 */
#include "program/controls.hpp"

#include <functional>
#include <optional>
#include <string_view>

#include "platform/sdl_input.hpp"

namespace {

// the comma-separated names of a line, trimmed; an empty one stays, and is refused as a name
std::vector<std::string> SplitNames(const std::string& text) {
    // "a, ,b" gives "a", "" and "b", and an empty text gives one empty name, so the result has at
    // least one element. BindLines relies on that to recognise a line that names nothing.
    std::vector<std::string> names;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        std::string name = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::size_t first = name.find_first_not_of(" \t");
        const std::size_t last = name.find_last_not_of(" \t");
        names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

// Returns the end of a sentence, which BindKeys puts after the quoted key name; nullopt means that
// the key is free to bind.
std::optional<std::string> ReservedKey(std::uint8_t code) {
    switch (code) {
        case vk::kHiddenFirst:
        case vk::kHiddenSecond:
        case vk::kHiddenThird:
        case vk::kHiddenFourth:
        case vk::kHiddenFunction: return "is kept for the game's testers";
        case vk::kEscape: return "quits the game";
        case vk::kF11: return "switches between full screen and window";
        default: return std::nullopt;
    }
}

// emptyIsNone: a line naming nothing leaves the action without any input (a pad line the menu
// wrote for an action whose buttons went to others)
template <class Slot, std::size_t N, class Resolve>
void BindLines(std::span<const BindingLine> lines, const std::string& file, const char* section,
               std::vector<std::string>& messages, Resolve resolve,
               const std::function<void(ControlAction, const std::array<Slot, N>&)>& apply, bool emptyIsNone) {
    for (const BindingLine& line : lines) {
        const std::string where = file + ":" + std::to_string(line.Line) + ": [" + section + "] " + line.Action;
        const std::optional<ControlAction> action = ControlActionOfName(line.Action);
        if (!action) {
            messages.push_back(file + ":" + std::to_string(line.Line) + ": [" + section + "] '" + line.Action +
                               "' is no action (up, down, left, right, fire, pause, new_game); ignored");
            continue;
        }
        const std::vector<std::string> names = SplitNames(line.Names);
        // Holds for an empty or all-blank line. A lone comma gives two empty names and is not
        // taken for "none"; those go on to the checks below.
        if (emptyIsNone && names.size() == 1 && names[0].empty()) {
            apply(*action, {});
            continue;
        }
        if (names.size() > N) {
            messages.push_back(where + ": " + std::to_string(names.size()) + " names, at most " + std::to_string(N) +
                               "; the default is kept");
            continue;
        }
        // Slots start out empty and the whole array replaces the binding, so a line with one name
        // also clears the action's other slots.
        std::array<Slot, N> slots{};
        std::optional<std::string> fault;
        // Stops at the first fault, so a line gives one message at most. Slots filled before it
        // are dropped with the local array.
        for (std::size_t i = 0; i < names.size() && !fault; ++i) fault = resolve(*action, names[i], slots[i]);
        if (fault) {
            messages.push_back(where + ": " + *fault + "; the default is kept");
            continue;
        }
        apply(*action, slots);
    }
}

}  // namespace

void BindKeys(Controls& controls, std::span<const BindingLine> lines, const std::string& file,
              std::vector<std::string>& messages) {
    const auto resolve = [](ControlAction, const std::string& name, std::uint16_t& slot) -> std::optional<std::string> {
        const std::optional<std::uint8_t> code = platform::VirtualKeyOfName(name);
        if (!code) return "'" + name + "' is not one of SDL's key names";
        if (const std::optional<std::string> reserved = ReservedKey(*code)) return "'" + name + "' " + *reserved;
        slot = *code;
        return std::nullopt;
    };
    const std::function<void(ControlAction, const std::array<std::uint16_t, kActionSlots>&)> apply =
        [&controls](ControlAction action, const std::array<std::uint16_t, kActionSlots>& keys) {
            if (action == ControlAction::Pause) {
                controls.Commands.Pause = keys;
            } else if (action == ControlAction::NewGame) {
                controls.Commands.NewGame = keys;
            } else {
                // StateOfAction's result is used without a test, so any action without an input
                // state must get a branch of its own above, as Pause and NewGame have.
                auto& row = controls.Keys[static_cast<std::size_t>(*StateOfAction(action))];
                for (std::size_t i = 0; i < kActionSlots; ++i) row[i] = keys[i];
            }
        };
    // With false, an empty [keys] line is not a way to unbind an action: its empty name goes to
    // resolve like any other.
    BindLines<std::uint16_t, kActionSlots>(lines, file, "keys", messages, resolve, apply, false);
}

void BindPad(Controls& controls, std::span<const BindingLine> lines, const std::string& file,
             std::vector<std::string>& messages) {
    const auto resolve =
        [](ControlAction action, const std::string& name, platform::PadInput& slot) -> std::optional<std::string> {
        const std::optional<platform::PadInput> input = platform::PadInputOfName(name);
        if (!input)
            return "'" + name + "' is not one of SDL's pad names (a button such as 'a' or 'dpleft', '+leftx' or " +
                   "'-lefty' for a stick, 'righttrigger')";
        // Sticks and triggers can steer or fire, but these two actions accept a button only. The
        // action is passed to resolve for the sake of this test.
        const bool command = action == ControlAction::Pause || action == ControlAction::NewGame;
        if (command && input->Is != platform::PadInput::Kind::Button)
            return "'" + name + "' is no button, and only a button's press pauses or starts a game";
        slot = *input;
        return std::nullopt;
    };
    const std::function<void(ControlAction, const std::array<platform::PadInput, kPadSlots>&)> apply =
        [&controls](ControlAction action, const std::array<platform::PadInput, kPadSlots>& inputs) {
            controls.Pad[static_cast<std::size_t>(action)] = inputs;
        };
    BindLines<platform::PadInput, kPadSlots>(lines, file, "pad", messages, resolve, apply, true);
}

Controls ReadControls(const SettingsFile& file, std::vector<std::string>& messages) {
    Controls controls;
    const auto lines = [&file](std::string_view section) {
        std::vector<BindingLine> out;
        // A section that is not in the file gives no lines, so its defaults stay. The line number
        // travels along for the messages.
        if (const SettingsFile::Section* found = file.FindSection(section))
            for (const auto& [action, entry] : found->Keys) out.push_back({action, entry.Value, entry.Line});
        return out;
    };
    BindKeys(controls, lines("keys"), file.Path.string(), messages);
    BindPad(controls, lines("pad"), file.Path.string(), messages);
    return controls;
}
