// What the pause menu binds by pressing is what the next start reads: the bindings after each
// sequence of presses, saved over the file and read again, are the same keys and pad inputs, with
// no message about the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program/controls.hpp"
#include "program/menu_host.hpp"
#include "program/settings.hpp"
#include "tests/program/kept_folder.hpp"

namespace {

struct Press {
    ControlAction Action;
    bool Pad;  // a pad button, else a key
    int Code;  // the button, or the virtual key
};

// an action's pad inputs in order, the empty slots a swap leaves between them dropped
PadBindings Compact(PadBindings pad) {
    for (auto& inputs : pad) {
        std::stable_partition(inputs.begin(), inputs.end(),
                              [](const platform::PadInput& i) { return i.Is != platform::PadInput::Kind::None; });
    }
    return pad;
}

MenuValues ValuesOf(const Controls& controls) {
    MenuValues values;
    values.Keys = controls.Keys, values.Commands = controls.Commands, values.Pad = controls.Pad;
    return values;
}

Controls ReadBack(const std::filesystem::path& path, std::vector<std::string>& messages) {
    const Settings settings = LoadSettings(path, messages);
    return ReadControls(settings.File, messages);
}

TEST(MenuBindings, WhatTheMenuBindsReadsBackAtTheNextStart) {
    using A = ControlAction;
    struct Case {
        const char* what;
        const char* file;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"a key, and one taken from another action (they swap)", "",
         {{A::Fire, false, 'F'}, {A::Pause, false, 'F'}, {A::Left, false, vk::kNumpad4}}},
        {"pad buttons swapped around", "",
         {{A::Fire, true, platform::kPadStart}, {A::NewGame, true, 3 /* y */}, {A::Up, true, platform::kPadB}}},
        // up held the stick alone, so fire's only button goes to up and nothing comes back to fire
        {"an action left with no pad input", "[pad]\nup = -lefty\nfire = a ; the player's own\n",
         {{A::Up, true, platform::kPadA}}},
        {"the pad input given back afterwards", "[pad]\nup = -lefty\nfire = a\n",
         {{A::Up, true, platform::kPadA}, {A::Fire, true, 2 /* x */}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keptrig::TempFolder folder;
        const auto path = folder.Path() / "settings.ini";
        std::ofstream(path) << c.file;
        std::vector<std::string> messages;
        Settings settings = LoadSettings(path, messages);
        const Controls before = ReadControls(settings.File, messages);
        ASSERT_TRUE(messages.empty()) << messages.front();

        MenuValues values = ValuesOf(before);
        for (const Press& p : c.presses) {
            if (p.Pad)
                BindPadButtonByPress(values.Pad, p.Action, p.Code);
            else
                ASSERT_TRUE(BindKeyByPress(values.Keys, values.Commands, p.Action, static_cast<std::uint16_t>(p.Code)));
        }
        const BindingNames names = NamesOfBindings(values);
        const Settings atStart = settings;
        KeepBindingNames(names, NamesOfBindings(ValuesOf(before)), atStart, settings);
        SaveSettings(settings, path);

        const Controls after = ReadBack(path, messages);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(after.Keys, values.Keys);
        EXPECT_EQ(after.Commands.Pause, values.Commands.Pause);
        EXPECT_EQ(after.Commands.NewGame, values.Commands.NewGame);
        EXPECT_EQ(after.Pad, Compact(values.Pad));
    }
}

// One binding chosen writes that action's line alone (and a swap the two actions'); an action
// left as it was keeps its own line as the player wrote it, or none.
TEST(MenuBindings, OnlyTheActionsReboundGetLines) {
    keptrig::TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    std::ofstream(path) << "[keys]\nnew_game = N ; the player's own\n";
    std::vector<std::string> messages;
    Settings settings = LoadSettings(path, messages);
    const Controls before = ReadControls(settings.File, messages);
    MenuValues values = ValuesOf(before);
    ASSERT_TRUE(BindKeyByPress(values.Keys, values.Commands, ControlAction::Fire, 'P'));  // pause's: they swap
    const Settings atStart = settings;
    KeepBindingNames(NamesOfBindings(values), NamesOfBindings(ValuesOf(before)), atStart, settings);
    SaveSettings(settings, path);

    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("new_game = N ; the player's own"), std::string::npos) << text;
    EXPECT_NE(text.find("fire = P"), std::string::npos) << text;
    EXPECT_NE(text.find("pause = Space"), std::string::npos) << text;
    for (const char* untouched : {"up =", "down =", "left =", "right =", "[pad]"})
        EXPECT_EQ(text.find(untouched), std::string::npos) << untouched << " in\n" << text;
    EXPECT_EQ(ReadBack(path, messages).Keys, values.Keys);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
