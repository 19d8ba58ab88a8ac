// A pad's reading through its bindings: the stick's radial dead zone and eight directions, the
// trigger's threshold, the D-pad and buttons; the hidden states out of a pad's reach; rebinding.
#include <gtest/gtest.h>

#include <vector>

#include "media/controls.hpp"
#include "media/input.hpp"
#include "platform/headless_input.hpp"

#include "tests/common/held_states.hpp"

namespace {

// Builds pad readings by hand and checks which input states, or which changed binding tables, come
// out. PadStates is tested directly first, then through TDXInput, where Sample merges keyboard,
// raw joystick and pad from one headless device set. The last tests change the tables themselves,
// as a press in a rebinding screen would, and follow the swap between the two actions. Device
// changes show in InputStates after the next Sample, so each step sets the devices, samples and
// then compares.
platform::PadReading Stick(int x, int y) {
    platform::PadReading r;
    r.Axes[platform::kPadLeftX] = static_cast<std::int16_t>(x);
    r.Axes[platform::kPadLeftY] = static_cast<std::int16_t>(y);
    return r;
}

// Each number is a bit position, so {1, 2} gives the mask 6; an empty list leaves the mask as it
// was, and a repeated number changes nothing because the bits are ORed.
platform::PadReading Buttons(const std::vector<int>& buttons) {
    platform::PadReading r;
    for (int b : buttons) r.Buttons |= 1u << b;
    return r;
}

TEST(PadStates, DefaultBindingsStickDpadAndFire) {
    using namespace platform;
    platform::PadReading trigger;
    trigger.Axes[kPadRightTrigger] = kTriggerThreshold + 1;
    platform::PadReading lightTrigger;
    // Exactly the threshold, against one more above: together they pin the comparison as strictly
    // greater.
    lightTrigger.Axes[kPadRightTrigger] = kTriggerThreshold;
    platform::PadReading rightStick;
    rightStick.Axes[kPadRightX] = 32767;
    platform::PadReading leftTrigger;
    leftTrigger.Axes[kPadLeftTrigger] = 32767;
    struct Case {
        const char* what;
        platform::PadReading reading;
        std::vector<int> states;
    };
    // The lengths bracket the dead zone: (5500, 5500) is about 7778 long and must be ignored,
    // while 7900 along one axis must count. (6000, -6000) is about 8485 long, so it counts
    // although 6000 alone would not. (30000, 10000) lies about 18 degrees off the axis, inside the
    // 22.5 degrees that belong to a straight direction when the circle is cut into eight. Negative
    // Y is up.
    const Case cases[] = {
        {"at rest", {}, {}},
        {"worn stick drifting right, inside the dead zone", Stick(7000, 0), {}},
        {"diagonal drift: each axis small, the length inside", Stick(5500, 5500), {}},
        {"diagonal past the dead zone though neither axis alone is", Stick(6000, -6000), {InputButton1, InputButton4}},
        {"just past the dead zone to the left", Stick(-7900, 0), {InputButton3}},
        {"full left", Stick(-32768, 0), {InputButton3}},
        {"stick forward is up", Stick(0, -32768), {InputButton1}},
        {"stick back is down", Stick(0, 32767), {InputButton2}},
        {"full diagonal down-left sets both", Stick(-23000, 23000), {InputButton2, InputButton3}},
        {"mostly right, a little down: right alone", Stick(30000, 10000), {InputButton4}},
        {"mostly up, a little left: up alone", Stick(-9000, -30000), {InputButton1}},
        {"D-pad up and left", Buttons({kPadDpadUp, kPadDpadLeft}), {InputButton1, InputButton3}},
        {"D-pad down and right", Buttons({kPadDpadDown, kPadDpadRight}), {InputButton2, InputButton4}},
        {"south button fires", Buttons({kPadA}), {InputButton5}},
        {"right trigger past the threshold fires", trigger, {InputButton5}},
        {"right trigger at the threshold does not", lightTrigger, {}},
        {"Start and Back set no state: they are presses", Buttons({kPadStart, kPadBack}), {}},
        {"every other button sets nothing", Buttons({1, 2, 3, 5, 7, 8, 9, 10, 15, 16, 20}), {}},
        {"the right stick and left trigger are unbound", rightStick, {}},
        {"the left trigger alone", leftTrigger, {}},
    };
    const PadBindings bindings = DefaultPadBindings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so a surplus state fails just as a missing one does.
        EXPECT_EQ(Held(PadStates(c.reading, bindings)), c.states);
    }
}

TEST(PadStates, NoReadingReachesTheHiddenStates) {
    // every button, every axis at both ends: never the hidden sequence's states or function key
    const PadBindings bindings = DefaultPadBindings();
    // An axis can be bound by its negative or its positive side, so one extreme alone would leave
    // half of the possible bindings untested.
    for (int extreme : {-32768, 32767}) {
        platform::PadReading r;
        r.Buttons = (1u << platform::kPadButtonCount) - 1;
        r.Axes.fill(static_cast<std::int16_t>(extreme));
        const TDXInputStates states = PadStates(r, bindings);
        // The pad's directions set InputButton1 to InputButton4; InputUp to InputRight are
        // separate states despite their names, and no pad input may set them.
        for (TDXInputState hidden : {InputUp, InputDown, InputLeft, InputRight, InputButton6})
            EXPECT_FALSE(states.Contains(hidden)) << hidden << " at " << extreme;
    }
}

TEST(PadStates, ThroughSampleWithTheOtherDevices) {
    platform::HeadlessInput devices;
    TDXInput input(devices);
    devices.PadInUse = true;
    devices.Pad = Stick(-32768, -32768);
    devices.Joystick.Buttons = 1u << 4;  // a raw joystick's button 5 at the same time
    devices.JoystickAttached = true;
    devices.SetKey(0x27, true);  // Right arrow
    input.Sample();
    // The stick gives up and left (1 and 3), the arrow key right (4), the joystick fire (5). Left
    // and right are both held: the devices' states are united, and opposite directions do not
    // cancel here.
    EXPECT_EQ(Held(input.InputStates), (std::vector<int>{InputButton1, InputButton3, InputButton4, InputButton5}));

    // Stick, joystick button and key all stay held, so an empty result can come from the lost
    // focus alone.
    devices.Focused = false;
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{}) << "the pad too reads nothing without the focus";

    // Pad and Joystick keep their old readings; clearing the two presence flags must be enough to
    // silence them.
    devices.Focused = true;
    devices.PadInUse = false;  // pulled out
    devices.JoystickAttached = false;
    devices.SetKey(0x27, false);
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{});
}

TEST(PadStates, RebindingTakesEffectAndTheOldBindingStops) {
    platform::HeadlessInput devices;
    TDXInput input(devices);
    devices.PadInUse = true;
    KeyAssigns keys = ReadKeyAssigns(StoredKeyAssigns());
    // The key table is indexed by input state and the pad table below by action. A zero fills an
    // empty key slot.
    keys[InputButton5] = {'X', 0, 0};  // fire on X instead of Space
    PadBindings pad = DefaultPadBindings();
    // This replaces the action's whole row, so the trigger binding goes along with the south
    // button.
    pad[static_cast<std::size_t>(ControlAction::Fire)] = {
        platform::PadInput{platform::PadInput::Kind::Button, 2}};  // the west button
    input.Rebind(keys, pad);

    struct Case {
        const char* what;
        std::uint32_t key;
        std::vector<int> buttons;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"Space no longer fires", 0x20, {}, {}},
        {"X fires", 'X', {}, {InputButton5}},
        {"the south button no longer fires", 0, {platform::kPadA}, {}},
        {"the west button fires", 0, {2}, {InputButton5}},
        {"the hidden G key is still the hidden G key", 'G', {}, {InputUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the key of the previous case would still be down. A key of 0 in a case
        // means that none is pressed.
        devices.Keys.fill(false);
        if (c.key) devices.SetKey(c.key, true);
        devices.Pad = Buttons(c.buttons);
        input.Sample();
        EXPECT_EQ(Held(input.InputStates), c.states);
    }
}

}  // namespace

namespace {

using platform::PadInput;
// The cast is required: braces refuse to narrow a non-constant int to the 8-bit field.
constexpr PadInput PadButton(int b) { return {PadInput::Kind::Button, static_cast<std::uint8_t>(b)}; }

// Binding leaves the action with the pressed key alone. If another action held that key, it
// receives the first key the binding action had, so neither ends up without one.
TEST(RebindByPress, TheKeyIsTheActionsAloneAndATakenKeySwaps) {
    struct Case {
        const char* what;
        ControlAction action;
        std::uint16_t key;
        std::vector<std::pair<ControlAction, ActionKeys>> after;
    };
    const Case cases[] = {
        {"a free key: fire on F, Space free", ControlAction::Fire, 'F',
         {{ControlAction::Fire, {'F', 0, 0}}, {ControlAction::Up, {vk::kUp, 0, 0}}}},
        {"Up arrow for fire: up takes Space", ControlAction::Fire, vk::kUp,
         {{ControlAction::Fire, {vk::kUp, 0, 0}}, {ControlAction::Up, {vk::kSpace, 0, 0}}}},
        {"Pause (a command) on Space: fire takes P, Pause's first key; Pause key goes", ControlAction::Pause, vk::kSpace,
         {{ControlAction::Pause, {vk::kSpace, 0, 0}}, {ControlAction::Fire, {'P', 0, 0}}}},
        {"Enter for left: new game takes Left", ControlAction::Left, vk::kReturn,
         {{ControlAction::Left, {vk::kReturn, 0, 0}}, {ControlAction::NewGame, {vk::kLeft, 0, 0}}}},
        {"the key it has already", ControlAction::Down, vk::kDown, {{ControlAction::Down, {vk::kDown, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyAssigns keys = ReadKeyAssigns(StoredKeyAssigns());
        // Pause and new game keep their keys here and not in KeyAssigns, so a swap such as Enter
        // for left has to write to both tables.
        CommandKeys commands;
        EXPECT_TRUE(BindKeyByPress(keys, commands, c.action, c.key));
        for (const auto& [action, expected] : c.after) EXPECT_EQ(KeysOfAction(keys, commands, action), expected);
        // Starting b at a + 1 visits each pair of actions once. Zero slots are skipped, since many
        // actions share the empty value.
        for (int a = 0; a < kControlActionCount; ++a)  // no key serves two actions
            for (int b = a + 1; b < kControlActionCount; ++b)
                for (std::uint16_t k : KeysOfAction(keys, commands, static_cast<ControlAction>(a)))
                    for (std::uint16_t l : KeysOfAction(keys, commands, static_cast<ControlAction>(b)))
                        EXPECT_TRUE(k == 0 || k != l) << a << " and " << b << " share " << k;
        // the hidden keys' rows are as stored
        const KeyAssigns stored = ReadKeyAssigns(StoredKeyAssigns());
        for (int state : {InputUp, InputDown, InputLeft, InputRight, InputButton6})
            EXPECT_EQ(keys[static_cast<std::size_t>(state)], stored[static_cast<std::size_t>(state)]);
    }
}

TEST(RebindByPress, HiddenKeysEscapeAndF11AreRefusedAndChangeNothing) {
    for (const std::uint16_t key : {std::uint16_t{'G'}, std::uint16_t{'O'}, std::uint16_t{'D'}, std::uint16_t{'M'},
                                    std::uint16_t{vk::kF9}, std::uint16_t{vk::kEscape}, std::uint16_t{vk::kF11}}) {
        SCOPED_TRACE(key);
        KeyAssigns keys = ReadKeyAssigns(StoredKeyAssigns());
        CommandKeys commands;
        // RefusedKey and BindKeyByPress must agree: a key with a refusal reason must also make the
        // binding return false and leave the tables as they were.
        EXPECT_NE(RefusedKey(key), KeyRefusal::None);
        EXPECT_FALSE(BindKeyByPress(keys, commands, ControlAction::Fire, key));
        EXPECT_EQ(keys, ReadKeyAssigns(StoredKeyAssigns()));
        EXPECT_EQ(commands.Pause, CommandKeys{}.Pause);
    }
    // The control: an ordinary letter gets no refusal, so the checks above do not pass merely
    // because everything is refused.
    EXPECT_EQ(RefusedKey('F'), KeyRefusal::None);
}

TEST(RebindByPress, APadButtonReplacesTheButtonsKeepsTheStickAndSwaps) {
    PadBindings pad = DefaultPadBindings();
    // Slot 0 holds the button and slot 1 the stick or trigger. The press exchanges slot 0 between
    // the two actions and leaves slot 1 of both alone.
    BindPadButtonByPress(pad, ControlAction::Up, platform::kPadA);  // fire's south button
    const auto& up = pad[static_cast<std::size_t>(ControlAction::Up)];
    EXPECT_EQ(up[0], PadButton(platform::kPadA));
    EXPECT_EQ(up[1], (PadInput{PadInput::Kind::AxisNegative, platform::kPadLeftY})) << "the stick still moves up";
    const auto& fire = pad[static_cast<std::size_t>(ControlAction::Fire)];
    EXPECT_EQ(fire[0], PadButton(platform::kPadDpadUp)) << "fire takes up's former button";
    EXPECT_EQ(fire[1], (PadInput{PadInput::Kind::AxisPositive, platform::kPadRightTrigger}));

    // With no former holder there is nothing to swap, and the second slot stays the empty
    // PadInput.
    BindPadButtonByPress(pad, ControlAction::Pause, 3);  // Y, held by nothing
    EXPECT_EQ(pad[static_cast<std::size_t>(ControlAction::Pause)][0], PadButton(3));
    EXPECT_EQ(pad[static_cast<std::size_t>(ControlAction::Pause)][1], PadInput{});
}

}  // namespace
