// The player's bindings read from [keys] and [pad] lines: SDL's names take effect in place of the
// defaults, and a bad line keeps the default with one message naming the file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/controls.hpp"

#include "platform/sdl_input.hpp"

namespace {

using platform::PadInput;
// Hands ready-made binding lines to BindKeys and BindPad and looks at the two things they change:
// the rows of a Controls, which starts out with the defaults, and a list of messages. A good line
// replaces its action's whole row without a word; a bad one leaves the row alone and adds one
// message with file and line number. The last test turns pad names into inputs and back. No
// settings file is read here, so the file names serve the messages alone.
PadInput Button(int b) { return {PadInput::Kind::Button, static_cast<std::uint8_t>(b)}; }

TEST(Controls, KeyNamesTakeThePlaceOfTheDefaults) {
    Controls controls;
    // Each line is an action, its names and its line number. Names are split at commas, blanks
    // round them do not count, and neither does case: 'left ctrl' is taken.
    const std::vector<BindingLine> lines = {
        {"left", "A, Left", 3},
        {"fire", "left ctrl", 4},
        {"pause", "F1,Pause", 5},
        {"new_game", "Keypad Enter", 6},
        {"up", "Keypad 8", 7},
    };
    std::vector<std::string> messages;
    BindKeys(controls, lines, "settings.ini", messages);
    // front() is evaluated when the check fails, and then there is a message to show.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const auto row = [&](TDXInputState s) { return controls.Keys[static_cast<std::size_t>(s)]; };
    // Keys are stored as Windows virtual-key codes, unused places as 0: 'A, Left' becomes 'A',
    // 0x25, 0.
    EXPECT_EQ(row(InputButton3), (std::array<std::uint32_t, 3>{'A', 0x25, 0}));
    EXPECT_EQ(row(InputButton5), (std::array<std::uint32_t, 3>{0xA2, 0, 0})) << "Space no longer fires";
    EXPECT_EQ(row(InputButton1), (std::array<std::uint32_t, 3>{0x68, 0, 0}));
    EXPECT_EQ(row(InputButton10), (std::array<std::uint32_t, 3>{0x26, 0, 0})) << "the second Up row is no move";
    EXPECT_EQ(row(InputButton4), (std::array<std::uint32_t, 3>{0x27, 0, 0})) << "unnamed actions keep the default";
    EXPECT_EQ(controls.Commands.Pause, (std::array<std::uint16_t, 3>{0x70, 0x13, 0}));
    // Keypad Enter shares its code 0x0D with the main Enter key.
    EXPECT_EQ(controls.Commands.NewGame, (std::array<std::uint16_t, 3>{0x0D, 0, 0}));
    // The InputUp to InputRight rows must stay as they were, though left and up were rebound:
    // those lines go to InputButton3 and InputButton1.
    for (int hidden = InputUp; hidden <= InputRight; ++hidden)
        EXPECT_EQ(controls.Keys[static_cast<std::size_t>(hidden)], Controls().Keys[static_cast<std::size_t>(hidden)]);
}

TEST(Controls, BadKeyLinesKeepTheDefaultAndSayWhere) {
    struct Case {
        const char* what;
        BindingLine line;
        const char* message;
    };
    // A line counts as a whole: 'X, Nope' does not bind X, and the comma ending 'X,' opens a
    // second, empty name.
    const Case cases[] = {
        {"a misspelt key", {"fire", "Spcae", 12}, "cfg.ini:12: [keys] fire: 'Spcae' is not one of SDL's key names; the default is kept"},
        {"one bad name spoils the line", {"fire", "X, Nope", 2}, "cfg.ini:2: [keys] fire: 'Nope' is not one of SDL's key names; the default is kept"},
        {"an empty name", {"fire", "X,", 2}, "cfg.ini:2: [keys] fire: '' is not one of SDL's key names; the default is kept"},
        {"a hidden key", {"fire", "G", 8}, "cfg.ini:8: [keys] fire: 'G' is kept for the game's testers; the default is kept"},
        {"the hidden function key", {"up", "F9", 8}, "cfg.ini:8: [keys] up: 'F9' is kept for the game's testers; the default is kept"},
        {"Escape", {"pause", "Escape", 9}, "cfg.ini:9: [keys] pause: 'Escape' quits the game; the default is kept"},
        {"F11", {"pause", "F11", 9}, "cfg.ini:9: [keys] pause: 'F11' switches between full screen and window; the default is kept"},
        {"too many keys", {"left", "A, B, C, E", 4}, "cfg.ini:4: [keys] left: 4 names, at most 3; the default is kept"},
        {"no such action", {"jump", "Space", 5}, "cfg.ini:5: [keys] 'jump' is no action (up, down, left, right, fire, pause, new_game); ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controls controls;
        std::vector<std::string> messages;
        BindKeys(controls, std::vector<BindingLine>{c.line}, "cfg.ini", messages);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(controls.Keys, Controls().Keys) << "the default is kept";
        EXPECT_EQ(controls.Commands.Pause, Controls().Commands.Pause);
    }
}

TEST(Controls, PadNamesAndTheirFaults) {
    Controls controls;
    const std::vector<BindingLine> lines = {
        {"fire", "x, lefttrigger, +righty", 1},
        {"pause", "guide", 2},
        {"left", "-rightx", 3},
        {"up", "leftx", 4},                 // a stick axis needs its way
        {"down", "-righttrigger", 5},       // a trigger pulls one way only
        {"new_game", "righttrigger", 6},    // commands are presses of buttons
        {"right", "dpleft, bogus", 7},
    };
    std::vector<std::string> messages;
    BindPad(controls, lines, "s.ini", messages);
    const auto at = [&](ControlAction a) { return controls.Pad[static_cast<std::size_t>(a)]; };
    // SDL numbers x as button 2 and guide as button 5.
    EXPECT_EQ(at(ControlAction::Fire)[0], Button(2));
    // A trigger named without a sign is stored as AxisPositive, the same kind as '+righty'.
    EXPECT_EQ(at(ControlAction::Fire)[1], (PadInput{PadInput::Kind::AxisPositive, platform::kPadLeftTrigger}));
    EXPECT_EQ(at(ControlAction::Fire)[2], (PadInput{PadInput::Kind::AxisPositive, platform::kPadRightY}));
    EXPECT_EQ(at(ControlAction::Pause)[0], Button(5));
    EXPECT_EQ(at(ControlAction::Left)[0], (PadInput{PadInput::Kind::AxisNegative, platform::kPadRightX}));
    const PadBindings defaults = DefaultPadBindings();
    for (ControlAction kept : {ControlAction::Up, ControlAction::Down, ControlAction::NewGame, ControlAction::Right})
        EXPECT_EQ(at(kept), defaults[static_cast<std::size_t>(kept)]) << ControlActionName(kept);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].rfind("s.ini:4: [pad] up: 'leftx' is not one of SDL's pad names", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("s.ini:5: [pad] down: '-righttrigger' is not", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2], "s.ini:6: [pad] new_game: 'righttrigger' is no button, and only a button's press pauses "
                           "or starts a game; the default is kept");
    EXPECT_EQ(messages[3].rfind("s.ini:7: [pad] right: 'bogus' is not", 0), 0u) << messages[3];
}

TEST(Controls, PadNamesReadBackAsWritten) {
    // Triggers come back without the plus although they are stored as AxisPositive; a stick's sign
    // has to be written out.
    for (const char* name : {"a", "start", "dpleft", "-leftx", "+lefty", "+rightx", "righttrigger", "lefttrigger"}) {
        const std::optional<PadInput> input = platform::PadInputOfName(name);
        ASSERT_TRUE(input) << name;
        EXPECT_EQ(platform::PadInputName(*input), name);
    }
}

}  // namespace
