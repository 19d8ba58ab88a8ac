// The SDL side of the program: SDL's start-up, the game's window, the devices the form runs on,
// and the message loop with its idle processing that runs the frame timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/input_devices.hpp"
#include "platform/sdl_frame_timer.hpp"

namespace platform {

class SdlDisplay;

// No screen to show the window on: the game could neither show a box nor hear Escape.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoopHandlers {
    std::function<void(std::uint16_t key, std::uint32_t shift)> KeyDown;  // Windows virtual-key code
    std::function<void(std::int32_t lagCount)> Timer;                     // DXTimer1's OnTimer
    std::function<void(std::uint16_t key)> KeyPressed;                    // a key down that is no auto-repeat
    std::function<void(int button)> PadPressed = {};  // a button of the pad in use went down (SDL's numbering)
    std::function<void()> PadLost = {};               // the pad in use was pulled out
    std::function<void()> PadFound = {};              // a pad became the one in use, none being so
    std::function<void()> FocusLost = {};             // the window lost the keyboard focus or was minimised
    // The pad in use's left stick pushed past half its travel: the D-pad button of that way, once
    // per push (for moving through menus; the ship reads the stick as a level, not here).
    std::function<void(int dpadButton)> PadStickPushed = {};
};

// Shift-state bits as the key handler receives them.
enum : std::uint32_t { kShiftShift = 1, kShiftAlt = 2, kShiftCtrl = 4 };

class SdlApplication {
public:
    // Starts SDL (video, events, audio, joystick, game controllers) and makes the hidden window: borderless full
    // screen, or a normal window. Throws NoDisplayError with SDL's reason when there is no
    // display to show it on.
    // The window, when there is one, has the given size (the player's last, or 800 x 600).
    explicit SdlApplication(ScreenMode mode = ScreenMode::FullScreen, int windowWidth = 800, int windowHeight = 600);
    ~SdlApplication();
    SdlApplication(const SdlApplication&) = delete;
    SdlApplication& operator=(const SdlApplication&) = delete;

    // The form's devices; they must be destroyed (with the form) before the application.
    std::unique_ptr<TDXDraw> MakeDisplay();
    // padMappings: a gamecontrollerdb.txt whose layouts join SDL's own (and SDL_GAMECONTROLLERCONFIG's)
    // before any pad is opened; empty for none. What keeps its layouts out, if anything, is put in
    // padMappingsProblem, for the caller to say with the file's name.
    std::unique_ptr<InputDevices> OpenInput(const std::string& padMappings = {},
                                            std::string* padMappingsProblem = nullptr);
    std::unique_ptr<Audio> OpenAudio();  // the silent device when there is no sound device

    // The error box over the game's window; afterwards the window is cleared to black, so no
    // picture of the box stays where the game has none to draw.
    void ShowError(const std::string& message);

    void StartTimer();  // DXTimer1's first reading
    void HideCursor();
    void Terminate();         // queues the quit request
    void SwitchScreenMode();  // full screen to window or back; the display keeps its surfaces
    ScreenMode CurrentScreenMode() const;
    void SetScreenMode(ScreenMode mode);  // switches only when it is not so already
    // The window's size from now on: at once in a window (fitted to the screen), on leaving full screen otherwise.
    void SetWindowSize(int width, int height);
    // 800 x 600, its half and the whole multiples that fit the screen the window is on.
    std::vector<std::pair<int, int>> WindowSizes() const;
    void SetSharpScaling(bool on);                   // whole multiples only, the rest black; see SdlDisplay
    void WindowSize(int& width, int& height) const;  // the window's, or the one it will have on leaving full screen

    // Shows the window, which sets up the display (a failure is reported in the error box and
    // the game goes on without a picture), then handles messages until the quit request;
    // whenever none waits, the frame timer runs a tick. Errors of a message or a tick are
    // reported in the error box and the loop goes on. The loop borrows the display (the one
    // MakeDisplay made) and the sound device until it returns.
    void Run(TDXDraw& display, Audio& sound, const LoopHandlers& handlers);

    std::function<void()> AfterFirstPresent;              // start-up measurement; empty in the game
    std::function<void(const FrameTimes&)> AfterPresent;  // latency measurement; empty in the game

private:
    // Run's start: the window shown over the display set up in it, fitted to the screen
    void ShowWindowWith(SdlDisplay& shown);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
