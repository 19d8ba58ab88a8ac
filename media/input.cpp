// DXInput1: reads the joystick and the keyboard into the 36 input states once per tick.
#include "media/input.hpp"

TDXInput::TDXInput(platform::InputDevices& devices)
    : m_devices(devices), m_assigns(ReadKeyAssigns(StoredKeyAssigns())) {
    Sample();
}

void TDXInput::Sample() {
    TDXInputStates states = JoystickStates();  // joystick first, then keyboard; the mouse is never opened
    states |= PadStates();
    states |= KeyboardStates();
    InputStates = states;
}

TDXInputStates TDXInput::JoystickStates() {
    TDXInputStates states;
    if (ActiveOnly && !m_devices.WindowHasFocus()) return states;
    platform::JoystickReading reading;
    if (!m_devices.ReadJoystick(reading)) return states;  // none attached, or unplugged: silently nothing
    for (int button = 1; button <= 32; ++button)
        if (reading.Buttons & (1u << (button - 1)))
            states.Include(static_cast<TDXInputState>(InputButton1 + button - 1));
    if (reading.X < 0) states.Include(InputLeft);
    if (reading.X > 0) states.Include(InputRight);
    if (reading.Y < 0) states.Include(InputUp);  // stick pushed forward
    if (reading.Y > 0) states.Include(InputDown);
    return states;
}

void TDXInput::Rebind(const KeyAssigns& keys, const PadBindings& pad) {
    m_assigns = keys;
    m_padBindings = pad;
}

TDXInputStates TDXInput::PadStates() {
    if (ActiveOnly && !m_devices.WindowHasFocus()) return {};
    platform::PadReading reading;
    if (!m_devices.ReadPad(reading)) return {};
    return ::PadStates(reading, m_padBindings);
}

TDXInputStates TDXInput::KeyboardStates() {
    TDXInputStates states;
    if (!m_devices.KeyboardOpen()) return states;
    if (ActiveOnly && !m_devices.WindowHasFocus()) return states;
    m_keysDown.fill(false);
    m_devices.ReadKeys(m_keysDown);
    for (std::size_t row = 0; row < kAssignRows; ++row) {
        for (std::uint32_t code : m_assigns[row]) {
            if (code >= 1 && code <= 255 && m_keysDown[code]) {  // 0 is an empty slot; larger codes name no key
                states.Include(static_cast<TDXInputState>(row));
                break;
            }
        }
    }
    return states;
}
