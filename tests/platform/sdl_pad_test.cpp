// Pads through SDL's game-controller part, with SDL's virtual joysticks (no hardware here): a
// game controller is read as a pad and never through the rules' raw reading, one plugged in later
// or pulled out is taken up or let go, and a joystick SDL has no layout for keeps the raw reading.
// Also: which virtual-key code a key gives under a layout other than QWERTY.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "media/input.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_keymap.hpp"

#include "tests/common/held_states.hpp"

namespace {

// Plays pads and plain joysticks through SDL's virtual devices and checks which one is read and
// what states it gives. Attach creates a device and keeps its handle, Set puts it in a full new
// position, and Sample followed by Held shows the result. Plugging and unplugging is told to the
// devices by hand: the Attached calls take SDL's current device index, the Detached calls the
// lasting instance id. The remaining tests cover pad layout files, key names and key codes under
// other keyboard layouts.
class SdlPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        // The handles belong to SDL's joystick part, so they are closed before SDL_Quit ends it.
        // Pull takes its handle off the list, so none is closed twice.
        for (SDL_Joystick* j : m_opened) SDL_JoystickClose(j);
        SDL_Quit();
    }
    // A virtual joystick with a handle to drive it; type GAMECONTROLLER gets SDL's automatic pad layout.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons) {
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a description whose version does not match. The fields left at zero mean no
        // hats and no callbacks.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        m_opened.push_back(j);
        return j;
    }
    SDL_Joystick* AttachPad() {
        return Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    }
    // Unplugs a virtual joystick as a player pulls a cable: SDL lists it no more.
    void Pull(SDL_Joystick*& j) {
        // The index has to be found while the handle is open, since IndexOf reads the instance id
        // from it.
        const int index = IndexOf(j);
        std::erase(m_opened, j);
        SDL_JoystickClose(j);
        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
        SDL_PumpEvents();
        // The caller's own pointer is cleared, so a test that needs the instance id afterwards
        // must fetch it before calling Pull.
        j = nullptr;
    }
    // Device indexes move down when an earlier device goes away, while instance ids stay, so the
    // index is looked up afresh each time. The result is -1 when the joystick is no longer listed.
    static int IndexOf(SDL_Joystick* j) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(j)) return i;
        return -1;
    }
    // Sets a complete position: whatever is not named is released or centred. Buttons are SDL's
    // own numbers from 0, so raw button 4 shows up as InputButton5.
    static void Set(SDL_Joystick* j, std::vector<std::pair<int, int>> axes, std::vector<int> buttons) {
        for (int b = 0; b < SDL_JoystickNumButtons(j); ++b) SDL_JoystickSetVirtualButton(j, b, SDL_RELEASED);
        for (int a = 0; a < SDL_JoystickNumAxes(j); ++a) SDL_JoystickSetVirtualAxis(j, a, 0);
        // SDL maps a trigger's whole raw range onto 0 to 32767, so a raw 0 would read as a trigger
        // pulled half-way. The axis count tells a pad from the two-axis sticks.
        if (SDL_JoystickNumAxes(j) == SDL_CONTROLLER_AXIS_MAX)  // a pad's triggers rest at their raw axis' low end
            for (int t : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
                SDL_JoystickSetVirtualAxis(j, t, -32768);
        for (auto [a, v] : axes) SDL_JoystickSetVirtualAxis(j, a, static_cast<Sint16>(v));
        // This pump carries the releases through before the presses, so a button held in two
        // successive calls really goes up and down again.
        SDL_PumpEvents();
        for (int b : buttons) SDL_JoystickSetVirtualButton(j, b, SDL_PRESSED);
        SDL_PumpEvents();  // what the message loop does between ticks
    }
    // Handles opened by Attach and not yet closed by Pull.
    std::vector<SDL_Joystick*> m_opened;
};

TEST_F(SdlPadTest, AGameControllerIsReadAsAPadNeverRaw) {
    SDL_Joystick* pad = AttachPad();
    ASSERT_NE(pad, nullptr);
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> axes;
        std::vector<int> buttons;
        std::vector<int> states;
    };
    // A pad's directions arrive as InputButton1 to InputButton4, where a raw stick gives InputUp,
    // InputLeft and so on. SDL_CONTROLLER_BUTTON_A is button 0, so a raw reading would show
    // InputButton1 instead of InputButton5. BACK and GUIDE are buttons 4 and 5, which read raw
    // would be InputButton5 and InputButton6.
    const Case cases[] = {
        {"at rest", {}, {}, {}},
        {"stick up-left, all the way: moves, not the hidden sequence",
         {{SDL_CONTROLLER_AXIS_LEFTX, -32768}, {SDL_CONTROLLER_AXIS_LEFTY, -32768}}, {}, {InputButton1, InputButton3}},
        {"stick right inside the dead zone", {{SDL_CONTROLLER_AXIS_LEFTX, 7000}}, {}, {}},
        {"D-pad down", {}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {InputButton2}},
        {"south button: fire, not raw button 1", {}, {SDL_CONTROLLER_BUTTON_A}, {InputButton5}},
        {"right trigger", {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}}, {}, {InputButton5}},
        {"the fifth and sixth buttons: no state (raw, they would fire and set the function key)",
         {}, {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(pad, c.axes, c.buttons);
        input.Sample();
        EXPECT_EQ(Held(input.InputStates), c.states);
    }
}

TEST_F(SdlPadTest, PluggedInLaterWorksAtOncePulledOutHandsOverToOneStillIn) {
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    SDL_Joystick* pad = AttachPad();
    ASSERT_NE(pad, nullptr);
    // Kept now because Pull clears the pointer, and PadDetached needs the id after the pad is
    // gone.
    const int id = SDL_JoystickInstanceID(pad);
    EXPECT_TRUE(devices->PadAttached(IndexOf(pad))) << "none in use: this one is";
    EXPECT_TRUE(devices->IsPadInUse(id));
    Set(pad, {}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton3});

    SDL_Joystick* second = AttachPad();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(devices->PadAttached(IndexOf(second))) << "one pad at a time";
    EXPECT_FALSE(devices->IsPadInUse(SDL_JoystickInstanceID(second)));
    // The first pad still holds left, so reading both would add InputButton5 to InputButton3.
    Set(second, {}, {SDL_CONTROLLER_BUTTON_A});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton3}) << "the second pad is not read";

    EXPECT_FALSE(devices->PadDetached(SDL_JoystickInstanceID(second))) << "not the one in use";
    Pull(pad);
    EXPECT_TRUE(devices->PadDetached(id));
    input.Sample();
    // No new PadAttached call is made: the detaching itself moves on to the second pad, whose A
    // button has been held since its Set above.
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton5}) << "the pad still plugged in takes over";
    EXPECT_TRUE(devices->IsPadInUse(SDL_JoystickInstanceID(second)));

    const int secondId = SDL_JoystickInstanceID(second);
    Pull(second);
    EXPECT_TRUE(devices->PadDetached(secondId));
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{}) << "no pad left: silent";
    SDL_Joystick* third = AttachPad();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(devices->PadAttached(IndexOf(third))) << "the next pad plugged in is taken up";
}

TEST_F(SdlPadTest, ARawJoystickPluggedInDuringPlayIsRead) {
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 8);
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(devices->JoystickAttached(IndexOf(stick)));
    // Full right on axis 0 and SDL button 4 give InputRight and InputButton5, so both parts of the
    // raw reading are covered.
    Set(stick, {{0, 32767}}, {4});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), (std::vector<int>{InputRight, InputButton5}));

    SDL_Joystick* other = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 8);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(devices->JoystickAttached(IndexOf(other))) << "one raw joystick at a time";
    SDL_Joystick* pad = AttachPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(devices->JoystickAttached(IndexOf(pad))) << "a pad is never read raw";

    const int id = SDL_JoystickInstanceID(stick);
    Pull(stick);
    EXPECT_TRUE(devices->JoystickDetached(id));
    // Set only after the first stick has gone, so InputButton1 must come from the second one.
    Set(other, {}, {0});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates), std::vector<int>{InputButton1}) << "the other joystick takes over";
}

TEST_F(SdlPadTest, AJoystickWithoutAPadLayoutKeepsTheRawReading) {
    SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 8);
    ASSERT_NE(stick, nullptr);
    // Guards the premise: if SDL had a layout for this stick, it would count as a pad and the raw
    // reading would not be tested.
    ASSERT_FALSE(SDL_IsGameController(0));
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    // Same corner as in the pad test, but read raw it gives InputUp and InputLeft, and buttons 0,
    // 4 and 5 become 1, 5 and 6.
    Set(stick, {{0, -32768}, {1, -32768}}, {0, 4, 5});
    input.Sample();
    EXPECT_EQ(Held(input.InputStates),
              (std::vector<int>{InputUp, InputLeft, InputButton1, InputButton5, InputButton6}));
    EXPECT_FALSE(devices->PadAttached(0)) << "the raw joystick is no pad";
}

TEST(VirtualKeyName, NamesTheKeyABindingNames) {
    for (const char* name : {"P", "Pause", "Space", "Return", "Keypad 4", "F7", "Left"}) {
        SCOPED_TRACE(name);
        // A round trip from name to code and back, so each name listed must be the very spelling
        // VirtualKeyName returns for its code.
        const std::optional<std::uint8_t> code = platform::VirtualKeyOfName(name);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(platform::VirtualKeyName(*code), name);
    }
    EXPECT_EQ(platform::VirtualKeyName(0), "");
}

TEST_F(SdlPadTest, PadLayoutsAreReadFromAPlainFileAndAFifoIsRefusedAtOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sdl_pad_test." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string layouts = (dir / "gamecontrollerdb.txt").string(), fifo = (dir / "fifo.txt").string();
    // a made-up pad's layout, as the community database writes them
    std::ofstream(layouts) << "# one pad\n"
                              "03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1,x:b2,y:b3,back:b4,start:b5,"
                              "leftx:a0,lefty:a1,platform:Linux,\n";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The stream that wrote the layouts was a temporary, so the file is already flushed and closed
    // here. An empty optional means no error; otherwise it holds the message.
    EXPECT_EQ(platform::AddPadMappings(layouts), std::nullopt);
    SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString("03000000aaaa0000bbbb000000000000");
    // SDL allocates the returned string, and the caller must release it with SDL_free.
    char* mapping = SDL_GameControllerMappingForGUID(guid);
    EXPECT_NE(mapping, nullptr) << "the layout was added";
    SDL_free(mapping);
    EXPECT_EQ(platform::AddPadMappings((dir / "none.txt").string()), std::nullopt) << "no file is no error";
    // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a plain blocking open would hang the test.
    EXPECT_EQ(platform::AddPadMappings(fifo), "cannot be read (not a plain file)");
    std::filesystem::remove_all(dir);
}

TEST(VirtualKeyOfKey, LettersFollowTheLayoutOtherKeysTheirPlace) {
    struct Case {
        const char* what;
        SDL_Scancode place;
        SDL_Keycode typed;
        int code;
    };
    // A typed Latin letter decides the code wherever its key sits: SDLK_a on QWERTY's Q place
    // gives 'A'. The comma on the M place gets its own 0xBC, as 'M' would clash with the key that
    // types m. Where the typed character is neither, as with 0x444 or the ampersand, the place
    // decides.
    const Case cases[] = {
        {"QWERTY P", SDL_SCANCODE_P, SDLK_p, 'P'},
        {"AZERTY: the key typing a, where QWERTY has Q", SDL_SCANCODE_Q, SDLK_a, 'A'},
        {"AZERTY: the key typing m, where QWERTY has ;", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
        {"AZERTY: QWERTY's M place types a comma", SDL_SCANCODE_M, SDLK_COMMA, 0xBC},
        {"QWERTZ: the key typing z, where QWERTY has Y", SDL_SCANCODE_Y, SDLK_z, 'Z'},
        {"Dvorak: the key typing p, where QWERTY has R", SDL_SCANCODE_R, SDLK_p, 'P'},
        {"Russian: ф goes by its place", SDL_SCANCODE_A, 0x444, 'A'},
        {"AZERTY's digit row types & but is 1", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
        {"arrows", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        {"keypad 4 is not the left arrow", SDL_SCANCODE_KP_4, SDLK_KP_4, 0x64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::VirtualKeyOfKey(c.place, c.typed), c.code);
    }
}

}  // namespace
