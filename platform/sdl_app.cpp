// SDL start-up, the window and the message loop. Ticks run only when no message waits, so once
// Escape has queued SDL_QUIT the loop reaches it before any further tick.
#include "platform/sdl_app.hpp"

#include <SDL.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/sdl_audio.hpp"
#include "platform/sdl_display.hpp"
#include "platform/sdl_error_box.hpp"
#include "platform/sdl_frame_timer.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_keymap.hpp"
#include "platform/sdl_quit_signals.hpp"
#include "platform/sdl_window_fit.hpp"
#include "platform/sdl_x11_window.hpp"

namespace platform {

namespace {
constexpr Uint32 kNotReadyIdleMs = 5;  // no picture to pace by: don't spin a core meanwhile
constexpr int kWindowWidthPx = 800, kWindowHeightPx = 600;

bool IsScreenSwitch(SDL_Scancode key, Uint16 mod) {
    const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
    return key == SDL_SCANCODE_F11 || (enter && (mod & KMOD_ALT) != 0);
}

std::uint32_t ShiftStateOf(Uint16 mod) {
    std::uint32_t shift = 0;
    if (mod & KMOD_SHIFT) shift |= kShiftShift;
    if (mod & KMOD_ALT) shift |= kShiftAlt;
    if (mod & KMOD_CTRL) shift |= kShiftCtrl;
    return shift;
}
}  // namespace

struct SdlApplication::Impl {
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    std::unique_ptr<SDL_Window, WindowDeleter> Window;
    SdlDisplay* Display = nullptr;     // the form's, borrowed while Run runs (for the error box); null otherwise
    SdlInputDevices* Input = nullptr;  // from OpenInput (the pads' too while a recording plays); null before
    DXTimer Timer;
    bool FitPending = false;     // in a window not yet framed by a window manager
    bool Sharp = false;          // the display's scaling, kept for the display the loop borrows
    int StickX = 0, StickY = 0;  // the pad's left stick as last pushed: -1, 0 or 1 per axis
    int WindowWidth = kWindowWidthPx, WindowHeight = kWindowHeightPx;  // the window's when not full screen

    void ClearWindow();  // to black
    // A pad or joystick plugged in or pulled, a pad's button or stick: told to the input devices
    // and the handlers. Whether the event was one of these.
    bool OnDeviceEvent(const SDL_Event& e, const LoopHandlers& handlers);
};

bool SdlApplication::Impl::OnDeviceEvent(const SDL_Event& e, const LoopHandlers& handlers) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (Input && Input->PadAttached(e.cdevice.which) && handlers.PadFound) handlers.PadFound();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Input && Input->PadDetached(e.cdevice.which) && handlers.PadLost) handlers.PadLost();
            return true;
        case SDL_JOYDEVICEADDED:  // a joystick with no pad layout: the rules' raw reading, if none is read
            if (Input) Input->JoystickAttached(e.jdevice.which);
            return true;
        case SDL_JOYDEVICEREMOVED:
            if (Input) Input->JoystickDetached(e.jdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (Input && Input->IsPadInUse(e.cbutton.which) && handlers.PadPressed)
                handlers.PadPressed(e.cbutton.button);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!Input || !Input->IsPadInUse(e.caxis.which) || (!x && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY))
                return true;
            // past half the travel counts, back under a quarter lets go: no chatter at the edge
            int& was = x ? StickX : StickY;
            const int value = e.caxis.value;
            const int now = value > 16384 ? 1 : value < -16384 ? -1 : (value > -8192 && value < 8192) ? 0 : was;
            if (now != was && now != 0 && handlers.PadStickPushed)
                handlers.PadStickPushed(x ? (now < 0 ? kPadDpadLeft : kPadDpadRight)
                                          : (now < 0 ? kPadDpadUp : kPadDpadDown));
            was = now;
            return true;
        }
        default: return false;
    }
}

SdlApplication::SdlApplication(ScreenMode mode, int windowWidth, int windowHeight) : m_impl(std::make_unique<Impl>()) {
    m_impl->WindowWidth = windowWidth;
    m_impl->WindowHeight = windowHeight;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw NoDisplayError(std::string("SDL video cannot start: ") + SDL_GetError());
    }
    // Without an X or Wayland display SDL falls back to a driver that shows nothing; unless the
    // user asked for it, the game would run invisibly with no way to quit.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        throw NoDisplayError(std::string("no X or Wayland display (SDL fell back to its ") + driver + " video driver)");
    }
    EndOnHangUpAndQuitSignals();
    // devices the game may run without: their openers choose the silent or empty twin
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    const Uint32 modeFlags =
        mode == ScreenMode::Window ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_impl->Window.reset(SDL_CreateWindow(kApplicationTitle,
                                          SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED,
                                          m_impl->WindowWidth,
                                          m_impl->WindowHeight,
                                          SDL_WINDOW_HIDDEN | modeFlags));
    if (!m_impl->Window) {
        const std::string reason = SDL_GetError();
        SDL_Quit();
        throw NoDisplayError("the window cannot be made: " + reason);
    }
    if (mode == ScreenMode::Window) FitWindowToScreen(m_impl->Window.get(), m_impl->WindowWidth, m_impl->WindowHeight);
}

SdlApplication::~SdlApplication() {
    m_impl->Window.reset();
    SDL_Quit();
}

std::unique_ptr<TDXDraw> SdlApplication::MakeDisplay() {
    auto display = std::make_unique<SdlDisplay>(m_impl->Window.get());
    display->AfterFirstPresent = [this] {
        if (AfterFirstPresent) AfterFirstPresent();
    };
    display->AfterPresent = [this](const FrameTimes& times) {
        if (AfterPresent) AfterPresent(times);
    };
    return display;
}

std::unique_ptr<InputDevices> SdlApplication::OpenInput(const std::string& padMappings,
                                                        std::string* padMappingsProblem) {
    if (!padMappings.empty() && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        const std::optional<std::string> problem = AddPadMappings(padMappings);
        if (problem && padMappingsProblem) *padMappingsProblem = *problem;
    }
    std::unique_ptr<SdlInputDevices> input = OpenSdlInput(m_impl->Window.get());
    m_impl->Input = input.get();
    return input;
}

std::unique_ptr<Audio> SdlApplication::OpenAudio() {
    std::unique_ptr<Audio> audio = OpenSdlAudio();
    if (!audio) audio = MakeSilentAudio();  // no sound device: the game runs silent and says nothing
    return audio;
}

void SdlApplication::ShowError(const std::string& message) {
    ShowErrorBox(message, m_impl->Window.get());
    m_impl->ClearWindow();
}

void SdlApplication::Impl::ClearWindow() {
    // a window not shown yet has nothing on it (and a form that failed to load has taken its display with it)
    if (SDL_GetWindowFlags(Window.get()) & SDL_WINDOW_HIDDEN) return;
    if (Display && Display->Initialized()) {
        Display->ClearWindow();
        return;
    }
    ClearWindowToBlack(Window.get());  // no renderer: none could be made
}

void SdlApplication::StartTimer() { m_impl->Timer.Start(); }

void SdlApplication::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void SdlApplication::Terminate() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

ScreenMode SdlApplication::CurrentScreenMode() const {
    return (SDL_GetWindowFlags(m_impl->Window.get()) & SDL_WINDOW_FULLSCREEN) != 0 ? ScreenMode::FullScreen
                                                                                   : ScreenMode::Window;
}

void SdlApplication::WindowSize(int& width, int& height) const {
    if (CurrentScreenMode() == ScreenMode::Window) {
        SDL_GetWindowSize(m_impl->Window.get(), &width, &height);
    } else {
        width = m_impl->WindowWidth;
        height = m_impl->WindowHeight;
    }
}

void SdlApplication::SetScreenMode(ScreenMode mode) {
    if (CurrentScreenMode() != mode) SwitchScreenMode();
}

void SdlApplication::SetWindowSize(int width, int height) {
    m_impl->WindowWidth = width;
    m_impl->WindowHeight = height;
    if (CurrentScreenMode() != ScreenMode::Window) return;
    FitWindowToScreen(m_impl->Window.get(), width, height);
    m_impl->FitPending = true;
}

std::vector<std::pair<int, int>> SdlApplication::WindowSizes() const {
    std::vector<std::pair<int, int>> sizes;
    for (const platform::WindowSize& size : WindowSizePresets(m_impl->Window.get()))
        sizes.emplace_back(size.Width, size.Height);
    return sizes;
}

void SdlApplication::SetSharpScaling(bool on) {
    m_impl->Sharp = on;
    if (m_impl->Display) m_impl->Display->SetSharpScaling(on);
}

void SdlApplication::SwitchScreenMode() {
    SDL_Window* window = m_impl->Window.get();
    if (CurrentScreenMode() == ScreenMode::FullScreen) {
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            throw std::runtime_error(std::string("cannot leave full screen: ") + SDL_GetError());
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        FitWindowToScreen(window, m_impl->WindowWidth, m_impl->WindowHeight);
        m_impl->FitPending = true;
    } else {
        SDL_GetWindowSize(window, &m_impl->WindowWidth, &m_impl->WindowHeight);  // to come back to
        SDL_SetWindowBordered(window, SDL_FALSE);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            throw std::runtime_error(std::string("cannot go full screen: ") + SDL_GetError());
        CoverDisplayWithoutWindowManager(window);  // as at start-up, where no window manager does it
    }
}

void SdlApplication::ShowWindowWith(SdlDisplay& shown) {
    shown.SetSharpScaling(m_impl->Sharp);
    SDL_ShowWindow(m_impl->Window.get());
    std::optional<std::string> setUpError;
    try {
        shown.Initialize();
    } catch (const std::exception& e) {
        setUpError = e.what();
    }
    // after the set-up: making an OpenGL renderer makes the X window anew, where SDL first put it
    if (CurrentScreenMode() == ScreenMode::FullScreen)
        CoverDisplayWithoutWindowManager(m_impl->Window.get());
    else {
        FitWindowToScreen(m_impl->Window.get(), m_impl->WindowWidth, m_impl->WindowHeight);
        m_impl->FitPending = true;
    }
    if (setUpError) ShowError(*setUpError);
}

void SdlApplication::Run(TDXDraw& display, Audio& sound, const LoopHandlers& handlers) {
    auto* shown = dynamic_cast<SdlDisplay*>(&display);
    if (!shown) throw std::invalid_argument("SdlApplication::Run: the display was not made by MakeDisplay");
    struct Lent {  // the borrowed display is let go however the loop ends
        Impl& impl;
        ~Lent() { impl.Display = nullptr; }
    } lent{*m_impl};
    m_impl->Display = shown;
    ShowWindowWith(*shown);

    const Uint32 windowId = SDL_GetWindowID(m_impl->Window.get());
    for (;;) {
        // the wait for the frame comes first: the messages and the tick's Sample then see every key
        // pressed until the last moment that still lets the frame make its deadline
        shown->WaitForFrameWork();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return;
            try {
                switch (e.type) {
                    case SDL_KEYDOWN: {
                        if (e.key.windowID != windowId) break;
                        const std::uint16_t vk = VirtualKeyOfKey(e.key.keysym.scancode, e.key.keysym.sym);
                        // the screen switch is the window's business, not the game's: no key handler sees it
                        if (IsScreenSwitch(e.key.keysym.scancode, e.key.keysym.mod)) {
                            if (!e.key.repeat) SwitchScreenMode();
                            break;
                        }
                        if (vk != 0 && handlers.KeyDown) handlers.KeyDown(vk, ShiftStateOf(e.key.keysym.mod));
                        if (vk != 0 && !e.key.repeat && handlers.KeyPressed) handlers.KeyPressed(vk);
                        break;
                    }
                    case SDL_WINDOWEVENT:
                        // the sounds are muted while another application has the focus
                        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sound.SetFocus(true);
                        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sound.SetFocus(false);
                        if (handlers.FocusLost && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                   e.window.event == SDL_WINDOWEVENT_MINIMIZED))
                            handlers.FocusLost();
                        break;
                    case SDL_RENDER_TARGETS_RESET: shown->SurfacesLostByDevice(false); break;
                    case SDL_RENDER_DEVICE_RESET: shown->SurfacesLostByDevice(true); break;
                    default: m_impl->OnDeviceEvent(e, handlers); break;
                }
            } catch (const std::exception& ex) {
                ShowError(ex.what());
            }
        }

        // a window manager's frame takes room on the screen too, once it is there
        if (m_impl->FitPending && CurrentScreenMode() == ScreenMode::Window)
            m_impl->FitPending = !FitWindowOnceFramed(m_impl->Window.get(), m_impl->WindowWidth, m_impl->WindowHeight);

        // idle processing: the frame timer runs the tick
        const std::uint64_t framesBefore = shown->Frames();
        try {
            const std::int32_t lag = m_impl->Timer.Next();
            if (handlers.Timer) handlers.Timer(lag);
        } catch (const std::exception& ex) {
            ShowError(ex.what());
        }
        if (shown->Frames() == framesBefore) SDL_Delay(kNotReadyIdleMs);
    }
}

}  // namespace platform
