// DXInput1 over hand-set devices: which keys and joystick inputs give which states, focus, levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "media/input.hpp"
#include "media/key_bindings.hpp"
#include "platform/headless_input.hpp"
#include "tests/common/allocation_counter.hpp"

#include "tests/common/held_states.hpp"

namespace {

// Sets keys, joystick, focus and device presence by hand on a headless input, lets TDXInput turn
// them into input states, and compares what is held with what is expected. Constructing a TDXInput
// already samples once, so devices set up beforehand show at once; after a later change the tests
// call Sample() before looking again. Raw axis scaling is checked apart, on the plain function.
// The helper here counts joystick buttons from 1: Button(1) is bit 0 and Button(32) is bit 31, and
// b must stay within 1 to 32 because other shift counts are undefined.
std::uint32_t Button(int b) { return 1u << (b - 1); }

class InputTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no held key or lost focus leaks into the
    // next one.
    platform::HeadlessInput devices;
};

TEST_F(InputTest, KeysGiveTheirStates) {
    struct Case {
        const char* what;
        // The list does not own its elements; they live as long as the cases array, so a Case must
        // not be copied anywhere that outlasts it.
        std::initializer_list<std::uint32_t> keys;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"nothing held", {}, {}},
        {"Up arrow sets both of its states", {vk::kUp}, {InputButton1, InputButton10}},
        {"Down arrow", {vk::kDown}, {InputButton2}},
        {"Left and Right together", {vk::kLeft, vk::kRight}, {InputButton3, InputButton4}},
        {"Space fires", {vk::kSpace}, {InputButton5}},
        {"hidden letters", {'G', 'O', 'D', 'M'}, {InputUp, InputDown, InputLeft, InputRight}},
        {"hidden function key", {vk::kHiddenFunction}, {InputButton6}},
        {"keypad 4, 5, 6 are not arrows",
         {vk::kNumpad4, vk::kNumpad5, vk::kNumpad6},
         {InputButton7, InputButton8, InputButton9}},
        {"unbound keys", {'A', 'Z', 0x1B, 0x70}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by the whole loop: without this, the Up arrow of the second case
        // would still be held in the Down arrow case.
        devices.Keys.fill(false);
        for (std::uint32_t key : c.keys) devices.SetKey(key, true);
        TDXInput input(devices);
        input.Sample();
        EXPECT_EQ(Held(input.InputStates), c.states);
    }
}

TEST_F(InputTest, JoystickGivesItsStates) {
    struct Case {
        const char* what;
        std::int32_t x, y;
        std::uint32_t buttons;
        std::vector<int> states;
    };
    // A y of 1 is enough for InputDown, so no dead zone applies at this stage.
    const Case cases[] = {
        {"centred, nothing pressed", 0, 0, 0, {}},
        {"stick forward", 0, -700, 0, {InputUp}},
        {"stick back", 0, 1, 0, {InputDown}},
        {"stick left", -1000, 0, 0, {InputLeft}},
        {"stick right and back", 500, 500, 0, {InputDown, InputRight}},
        {"buttons 1 to 4 steer",
         0,
         0,
         Button(1) | Button(2) | Button(3) | Button(4),
         {InputButton1, InputButton2, InputButton3, InputButton4}},
        {"button 5 fires, 6 is the hidden key", 0, 0, Button(5) | Button(6), {InputButton5, InputButton6}},
        {"button 32 is the last state", 0, 0, Button(32), {InputButton32}},
    };
    devices.JoystickAttached = true;
    // One input serves all the cases, so a state left over from an earlier sample fails the next
    // comparison.
    TDXInput input(devices);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devices.Joystick = {c.x, c.y, c.buttons};
        input.Sample();
        EXPECT_EQ(Held(input.InputStates), c.states);
    }
}

TEST_F(InputTest, TwoSourcesOfOneStateAreOneStateUntilBothAreReleased) {
    devices.JoystickAttached = true;
    TDXInput input(devices);
    // The Right arrow and joystick button 4 both lead to InputButton4, and either alone must keep
    // it held.
    devices.SetKey(vk::kRight, true);
    devices.Joystick.Buttons = Button(4);
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton4});
    devices.SetKey(vk::kRight, false);
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton4}) << "button 4 still holds it";
    devices.SetKey(vk::kRight, true);
    devices.Joystick.Buttons = 0;
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton4}) << "the Right arrow still holds it";
    devices.SetKey(vk::kRight, false);
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());
}

TEST_F(InputTest, StatesAreLevelsHeldInEverySample) {
    TDXInput input(devices);
    devices.SetKey(vk::kLeft, true);
    for (int tick = 0; tick < 5; ++tick) {
        input.Sample();
        EXPECT_TRUE(input.InputStates.Contains(InputButton3)) << "tick " << tick;
    }
    devices.SetKey(vk::kLeft, false);
    input.Sample();
    EXPECT_FALSE(input.InputStates.Contains(InputButton3));
}

TEST_F(InputTest, NothingWhileTheWindowLacksFocusAndBackWhenItReturns) {
    devices.JoystickAttached = true;
    devices.Joystick = {-1000, -1000, Button(5)};
    devices.SetKey(vk::kSpace, true);
    devices.SetKey(vk::kUp, true);
    devices.Focused = false;
    TDXInput input(devices);
    EXPECT_TRUE(input.InputStates.Empty()) << "the opening Sample";
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());
    devices.Focused = true;
    input.Sample();
    // The stick gives InputUp and InputLeft, the Up arrow gives InputButton1 and InputButton10,
    // and Space and button 5 meet in InputButton5.
    EXPECT_EQ(Held(input.InputStates),
              (std::vector<int>{InputUp, InputLeft, InputButton1, InputButton5, InputButton10}));
}

TEST_F(InputTest, OpeningSamplesOnce) {
    devices.SetKey(vk::kSpace, true);
    TDXInput input(devices);
    EXPECT_TRUE(input.InputStates.Contains(InputButton5));
}

TEST_F(InputTest, MissingDevicesAddNothing) {
    devices.SetKey(vk::kSpace, true);
    devices.KeyboardIsOpen = false;
    devices.JoystickAttached = true;
    devices.Joystick.Buttons = Button(1);
    TDXInput input(devices);
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton1}) << "a closed keyboard adds nothing";
    devices.JoystickAttached = false;  // unplugged during play
    // Button 1 is still set in the joystick data, so an empty result shows that the attached flag
    // decides.
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());

    const auto none = platform::MakeEmptyInput();
    TDXInput noDevices(*none);
    noDevices.Sample();
    EXPECT_TRUE(noDevices.InputStates.Empty());
}

TEST(ScaleAxis, HalfWayDeadZoneThenTheSignOfThePush) {
    using platform::ScaleAxis;
    struct Case {
        const char* what;
        std::int32_t raw, expected;
    };
    // Counted from 16383, a raw 24575 is 8192 of the 16384 steps left to full scale, hence 500.
    // One step past the edge would scale to about 0.06, yet 1 is expected, so that a push beyond
    // the dead zone keeps its direction.
    const Case cases[] = {
        {"centre", 0, 0},
        {"just short of half-way right", 16383, 0},
        {"just short of half-way left", -16383, 0},
        {"just past half-way right", 16384, 1},
        {"just past half-way left", -16384, -1},
        {"three quarters right", 24575, 500},
        {"full right", 32767, 1000},
        {"full left", -32768, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleAxis(c.raw, platform::kAxisDeadZonePercent, platform::kAxisRange), c.expected);
    }
}

TEST_F(InputTest, SampleAllocatesNothing) {
    devices.JoystickAttached = true;
    devices.Joystick = {1000, -1000, 0xFFFFFFFFu};
    devices.Keys.fill(true);
    TDXInput input(devices);
    // The count starts after construction, so that only the repeated samples are measured, here
    // with every key and button down.
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) input.Sample();
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
