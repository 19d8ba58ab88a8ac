// The SDL input devices with a virtual joystick (no hardware here) and without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "media/input.hpp"
#include "platform/sdl_input.hpp"
#include "tests/common/held_states.hpp"

namespace {

// Feeds made-up axis and button values through SDL's virtual joystick and checks which states
// TDXInput reports for them. The fixture starts SDL before each test and shuts it down after. A
// test attaches the stick, opens the devices, sets a position with Push, takes one Sample and
// compares the held states. The order of attaching and opening matters: one test opens the devices
// first and expects the late stick to be ignored.
constexpr int kVirtualButtons = 40;  // more than the 32 that count

class SdlJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // Attaches the virtual stick as the first joystick and opens a handle to drive it.
    SDL_Joystick* AttachStick() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, kVirtualButtons, 0);
        // Index 0 means that no other joystick is listed, which the detach by index 0 further down
        // relies on. The checks here are EXPECT because ASSERT cannot return from a function with
        // a result, so callers test the pointer themselves.
        EXPECT_EQ(index, 0) << SDL_GetError();
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        EXPECT_NE(stick, nullptr) << SDL_GetError();
        return stick;
    }
    // Button numbers count from 1 here and SDL's from 0, so 5 presses SDL button 4. Both axes and
    // all buttons are rewritten, so nothing carries over from the previous call.
    static void Push(SDL_Joystick* stick, Sint16 x, Sint16 y, const std::vector<int>& buttonsDown) {
        SDL_JoystickSetVirtualAxis(stick, 0, x);
        SDL_JoystickSetVirtualAxis(stick, 1, y);
        for (int b = 0; b < kVirtualButtons; ++b) SDL_JoystickSetVirtualButton(stick, b, SDL_RELEASED);
        for (int b : buttonsDown) SDL_JoystickSetVirtualButton(stick, b - 1, SDL_PRESSED);
        SDL_PumpEvents();  // what the message loop does between ticks
    }
};

TEST_F(SdlJoystickTest, StickPastAndShortOfTheDeadZoneAndButtons) {
    SDL_Joystick* stick = AttachStick();
    ASSERT_NE(stick, nullptr);
    auto devices = platform::OpenSdlInput(nullptr);  // no window: nothing can take the focus away
    TDXInput input(*devices);
    struct Case {
        const char* what;
        Sint16 x, y;
        std::vector<int> buttons;
        std::vector<int> states;
    };
    // The pairs 15000 and 17000 bracket the half-way point of about 16384. Negative y is forward.
    // Vectors compare element by element, so the states stand in the order Held returns them.
    const Case cases[] = {
        {"centred", 0, 0, {}, {}},
        {"right, short of half-way", 15000, 0, {}, {}},
        {"forward, short of half-way", 0, -15000, {}, {}},
        {"right, past half-way", 20000, 0, {}, {InputRight}},
        {"left and forward, all the way", -32768, -32768, {}, {InputUp, InputLeft}},
        {"back, past half-way", 0, 17000, {}, {InputDown}},
        {"buttons 1, 5 and 6", 0, 0, {1, 5, 6}, {InputButton1, InputButton5, InputButton6}},
        {"button 32 counts, 33 does not", 0, 0, {32, 33}, {InputButton32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Push(stick, c.x, c.y, c.buttons);
        input.Sample();
        EXPECT_EQ(Held(input.InputStates), c.states);
    }
    SDL_JoystickClose(stick);
}

TEST_F(SdlJoystickTest, UnpluggedDuringPlayGoesSilent) {
    SDL_Joystick* stick = AttachStick();
    ASSERT_NE(stick, nullptr);
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    // Button 5 is never released, so the later silence can only come from the unplugging.
    Push(stick, 0, 0, {5});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton5});
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    SDL_PumpEvents();
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());
}

TEST_F(SdlJoystickTest, NoJoystickNoStatesAndOneAttachedLaterIsNotUsed) {
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    platform::JoystickReading reading;
    EXPECT_FALSE(devices->ReadJoystick(reading));
    SDL_Joystick* stick = AttachStick();
    ASSERT_NE(stick, nullptr);
    // The devices were opened with no stick present and JoystickAttached is not called, so even
    // full deflection and a pressed button give no state.
    Push(stick, 32767, 0, {1});
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());
    SDL_JoystickClose(stick);
}

TEST_F(SdlJoystickTest, AWindowWithoutTheKeyboardFocusReportsNothing) {
    // SetUp starts only joysticks and events, and a window needs the video part as well.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Joystick* stick = AttachStick();
    ASSERT_NE(stick, nullptr);
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 80, 60, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_NE(SDL_GetKeyboardFocus(), window);  // the dummy driver never gives a window the focus
    auto devices = platform::OpenSdlInput(window);
    TDXInput input(*devices);
    Push(stick, 32767, 0, {1, 5});
    input.Sample();
    EXPECT_TRUE(input.InputStates.Empty());
    SDL_JoystickClose(stick);
    SDL_DestroyWindow(window);
}

}  // namespace
