// The input devices as the controls read them: the keyboard as 256 virtual-key states, the first
// joystick as two axes and 32 buttons, a pad SDL knows the layout of as its named buttons and axes,
// and whether the game's window has the keyboard focus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct JoystickReading {
    std::int32_t X = 0, Y = 0;  // scaled to -1000..1000, 0 inside the 50 % dead zone
    std::uint32_t Buttons = 0;  // bit b-1 for button b, 1..32
};

// A game controller's parts in SDL's numbering: buttons a, b, x, y, back, guide, start, leftstick,
// rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, misc1, paddle1..4, touchpad;
// axes leftx, lefty, rightx, righty (-32768..32767, y positive downwards), lefttrigger, righttrigger.
constexpr int kPadButtonCount = 21;
constexpr int kPadAxisCount = 6;
enum PadAxis : int { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger };
enum PadButton : int {
    kPadA = 0,
    kPadB = 1,
    kPadBack = 4,
    kPadStart = 6,
    kPadDpadUp = 11,
    kPadDpadDown,
    kPadDpadLeft,
    kPadDpadRight
};

struct PadReading {
    std::uint32_t Buttons = 0;                       // bit b for button b
    std::array<std::int16_t, kPadAxisCount> Axes{};  // as SDL reports them
};

// One thing on a pad a player can hold: a button, or one half of an axis (a stick pushed one way,
// a trigger pulled).
struct PadInput {
    enum class Kind : std::uint8_t { None, Button, AxisNegative, AxisPositive };
    Kind Is = Kind::None;
    std::uint8_t Index = 0;  // the button's or the axis's number
    friend bool operator==(const PadInput&, const PadInput&) = default;
};

class InputDevices {
public:
    virtual ~InputDevices() = default;
    virtual bool WindowHasFocus() = 0;
    virtual bool KeyboardOpen() = 0;
    // Windows virtual-key codes 1..255 that are down now.
    virtual void ReadKeys(std::array<bool, 256>& down) = 0;
    // False when no joystick is open (none attached at start, or unplugged since).
    virtual bool ReadJoystick(JoystickReading& reading) = 0;
    // False when no pad is in use. A joystick SDL knows as a game controller is read here and
    // never through ReadJoystick: its stick must not reach the hidden states.
    virtual bool ReadPad(PadReading& /*reading*/) { return false; }
};

// A raw stick axis (-32768..32767, centre 0) as the controls read it: 0 until the stick is pushed
// more than deadZonePercent of the way from the centre to either end, then the rest of the travel
// scaled to 1..range with the push's sign (never 0 once past the dead zone, since the sign is what counts).
constexpr std::int32_t ScaleAxis(std::int32_t raw, std::int32_t deadZonePercent, std::int32_t range) {
    constexpr std::int64_t kTravel = 32767;
    std::int64_t magnitude = raw < 0 ? -static_cast<std::int64_t>(raw) : raw;
    if (magnitude > kTravel) magnitude = kTravel;
    const std::int64_t dead = kTravel * deadZonePercent / 100;
    if (magnitude <= dead || dead >= kTravel) return 0;
    std::int64_t scaled = (magnitude - dead) * range / (kTravel - dead);
    if (scaled < 1) scaled = 1;
    return static_cast<std::int32_t>(raw < 0 ? -scaled : scaled);
}
// No keyboard and no joystick: every state stays off.
std::unique_ptr<InputDevices> MakeEmptyInput();

constexpr std::int32_t kAxisDeadZonePercent = 50;
constexpr std::int32_t kAxisRange = 1000;

}  // namespace platform
