// Keyboard and joystick through SDL. The message loop pumps SDL's events, which keeps both the
// keyboard state and the joystick's axes and buttons current; nothing here needs reacquiring.
#include "platform/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl_keymap.hpp"

namespace platform {
namespace {

struct JoystickCloser {
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

class SdlInput final : public InputDevices {
public:
    explicit SdlInput(SDL_Window* window) : m_window(window) {
        // The joystick is chosen once: the first one present now, or none for the whole run.
        if (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0) m_joystick.reset(SDL_JoystickOpen(0));
    }

    bool WindowHasFocus() override { return SDL_GetKeyboardFocus() == m_window; }
    bool KeyboardOpen() override { return true; }

    void ReadKeys(std::array<bool, 256>& down) override {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        down.fill(false);
        if (!state) return;
        for (int scancode = 0; scancode < count; ++scancode)
            if (state[scancode]) down[VirtualKeyOfScancode(scancode)] = true;
        down[0] = false;  // keys without a code all land on 0, which no binding can name
        // Windows also reports the side-less Shift, Ctrl and Alt codes.
        down[0x10] = down[0xA0] || down[0xA1];
        down[0x11] = down[0xA2] || down[0xA3];
        down[0x12] = down[0xA4] || down[0xA5];
    }

    bool ReadJoystick(JoystickReading& reading) override {
        // Unplugged during play: silently nothing from now on.
        if (!m_joystick || !SDL_JoystickGetAttached(m_joystick.get())) return false;
        SDL_Joystick* j = m_joystick.get();
        const int axes = SDL_JoystickNumAxes(j);
        reading.X = axes > 0 ? ScaleAxis(SDL_JoystickGetAxis(j, 0), kAxisDeadZonePercent, kAxisRange) : 0;
        reading.Y = axes > 1 ? ScaleAxis(SDL_JoystickGetAxis(j, 1), kAxisDeadZonePercent, kAxisRange) : 0;
        reading.Buttons = 0;
        const int buttons = std::min(SDL_JoystickNumButtons(j), 32);  // buttons past 32 set no state
        for (int b = 0; b < buttons; ++b)
            if (SDL_JoystickGetButton(j, b)) reading.Buttons |= 1u << b;
        return true;
    }

private:
    SDL_Window* m_window;  // not owned
    std::unique_ptr<SDL_Joystick, JoystickCloser> m_joystick;
};

}  // namespace

std::unique_ptr<InputDevices> OpenSdlInput(SDL_Window* window) { return std::make_unique<SdlInput>(window); }

}  // namespace platform
