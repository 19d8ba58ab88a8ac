// Keyboard, joystick and pad through SDL. The message loop pumps SDL's events, which keeps the
// keyboard state, the joystick's axes and buttons and the pad's current; nothing here needs reacquiring.
#include "platform/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sdl_keymap.hpp"
#include "platform/text_file.hpp"

namespace platform {

constexpr bool Same(int ours, int sdls) { return ours == sdls; }
static_assert(Same(kPadButtonCount, SDL_CONTROLLER_BUTTON_MAX) && Same(kPadAxisCount, SDL_CONTROLLER_AXIS_MAX));
static_assert(Same(kPadA, SDL_CONTROLLER_BUTTON_A) && Same(kPadBack, SDL_CONTROLLER_BUTTON_BACK) &&
              Same(kPadStart, SDL_CONTROLLER_BUTTON_START) && Same(kPadDpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP) &&
              Same(kPadDpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
static_assert(Same(kPadLeftY, SDL_CONTROLLER_AXIS_LEFTY) && Same(kPadRightTrigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));

namespace {

struct JoystickCloser {
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};
struct PadCloser {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

bool IsPad(int deviceIndex) {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_IsGameController(deviceIndex) == SDL_TRUE;
}

class SdlInput final : public SdlInputDevices {
public:
    explicit SdlInput(SDL_Window* window) : m_window(window) {
        if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
        // A game controller is read as a pad, never raw, so its stick cannot reach the hidden states.
        const int count = SDL_NumJoysticks();
        if (count > 0) JoystickAttached(0);
        for (int i = 0; i < count && !m_pad; ++i) PadAttached(i);
    }

    bool WindowHasFocus() override { return SDL_GetKeyboardFocus() == m_window; }
    bool KeyboardOpen() override { return true; }

    void ReadKeys(std::array<bool, 256>& down) override {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        down.fill(false);
        if (!state) return;
        for (int scancode = 0; scancode < count; ++scancode)
            if (state[scancode])
                down[VirtualKeyOfKey(scancode, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)))] = true;
        down[0] = false;  // keys without a code all land on 0, which no binding can name
        // Windows also reports the side-less Shift, Ctrl and Alt codes.
        down[0x10] = down[0xA0] || down[0xA1];
        down[0x11] = down[0xA2] || down[0xA3];
        down[0x12] = down[0xA4] || down[0xA5];
    }

    bool ReadJoystick(JoystickReading& reading) override {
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

    bool ReadPad(PadReading& reading) override {
        if (!m_pad || !SDL_GameControllerGetAttached(m_pad.get())) return false;
        SDL_GameController* c = m_pad.get();
        reading.Buttons = 0;
        for (int b = 0; b < kPadButtonCount; ++b)
            if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) reading.Buttons |= 1u << b;
        for (int a = 0; a < kPadAxisCount; ++a)
            reading.Axes[static_cast<std::size_t>(a)] =
                SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a));
        return true;
    }

    bool PadAttached(int deviceIndex) override {
        if (m_pad || !IsPad(deviceIndex)) return false;
        // the raw joystick is the rules' own and stays theirs
        if (m_joystick && SDL_JoystickGetDeviceInstanceID(deviceIndex) == SDL_JoystickInstanceID(m_joystick.get()))
            return false;
        m_pad.reset(SDL_GameControllerOpen(deviceIndex));
        if (!m_pad) return false;
        m_padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_pad.get()));
        return true;
    }

    bool PadDetached(int instanceId) override {
        if (!m_pad || instanceId != m_padId) return false;
        m_pad.reset();
        m_padId = -1;
        // another pad still plugged in takes over, so the player can go on with it at once
        for (int i = 0; i < SDL_NumJoysticks() && !m_pad; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) != instanceId) PadAttached(i);
        return true;
    }

    bool JoystickAttached(int deviceIndex) override {
        // the raw reading is the rules' first joystick: the first one that is no pad, whenever it comes
        if (m_joystick && SDL_JoystickGetAttached(m_joystick.get())) return false;
        if (IsPad(deviceIndex)) return false;
        m_joystick.reset(SDL_JoystickOpen(deviceIndex));
        return m_joystick != nullptr;
    }

    bool JoystickDetached(int instanceId) override {
        if (!m_joystick || SDL_JoystickInstanceID(m_joystick.get()) != instanceId) return false;
        m_joystick.reset();
        // one that is still plugged in takes over, as a joystick plugged in later would
        for (int i = 0; i < SDL_NumJoysticks() && !m_joystick; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) != instanceId) JoystickAttached(i);
        return true;
    }

    bool IsPadInUse(int instanceId) const override { return m_pad && instanceId == m_padId; }

private:
    SDL_Window* m_window;  // not owned
    std::unique_ptr<SDL_Joystick, JoystickCloser> m_joystick;
    std::unique_ptr<SDL_GameController, PadCloser> m_pad;
    SDL_JoystickID m_padId = -1;
};

}  // namespace

std::unique_ptr<SdlInputDevices> OpenSdlInput(SDL_Window* window) { return std::make_unique<SdlInput>(window); }

std::optional<std::string> AddPadMappings(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = ReadTextFile(path, kMaxPadMappingBytes);
    } catch (const TextFileError& e) {
        return std::string("cannot be read (") + e.what() + ")";
    }
    if (!text) return std::nullopt;
    if (SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text->data(), static_cast<int>(text->size())), 1) < 0)
        return std::string("no pad layouts read (") + SDL_GetError() + ")";
    return std::nullopt;
}

std::optional<PadInput> PadInputOfName(std::string_view name) {
    const std::string text(name);
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID)
        return PadInput{PadInput::Kind::Button, static_cast<std::uint8_t>(button)};
    const bool withSign = !text.empty() && (text[0] == '+' || text[0] == '-');
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(withSign ? text.c_str() + 1 : text.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (trigger && (!withSign || text[0] == '+'))  // a trigger only pulls one way
        return PadInput{PadInput::Kind::AxisPositive, static_cast<std::uint8_t>(axis)};
    if (trigger || !withSign) return std::nullopt;
    return PadInput{text[0] == '+' ? PadInput::Kind::AxisPositive : PadInput::Kind::AxisNegative,
                    static_cast<std::uint8_t>(axis)};
}

std::string PadInputName(PadInput input) {
    switch (input.Is) {
        case PadInput::Kind::None: return "";
        case PadInput::Kind::Button: {
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(input.Index));
            return name ? name : "";
        }
        case PadInput::Kind::AxisNegative:
        case PadInput::Kind::AxisPositive: {
            const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(input.Index));
            if (!name) return "";
            if (input.Index >= kPadLeftTrigger) return name;
            // the name appended to the sign: a text put in front of a string makes GCC 12 at -O3
            // warn of an overlap that cannot happen (-Wrestrict)
            std::string sign(1, input.Is == PadInput::Kind::AxisPositive ? '+' : '-');
            return sign.append(name);
        }
    }
    return "";
}

std::string VirtualKeyName(std::uint8_t code) {
    if (code == 0) return "";
    // the key whose place gives the code; a letter's place is its name, as VirtualKeyOfName reads it
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (VirtualKeyOfScancode(scancode) != code) continue;
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
        if (name && *name) return name;
    }
    return "";
}

std::optional<std::uint8_t> VirtualKeyOfName(std::string_view name) {
    const std::string text(name);
    const SDL_Scancode scancode = SDL_GetScancodeFromName(text.c_str());
    if (scancode == SDL_SCANCODE_UNKNOWN) return std::nullopt;
    const std::uint8_t code = VirtualKeyOfScancode(scancode);  // a letter's place is its name here
    if (code == 0) return std::nullopt;
    return code;
}

}  // namespace platform
