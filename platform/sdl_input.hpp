// The real input devices: SDL's keyboard state, the first joystick SDL reports when it is no game
// controller, and a pad SDL knows the layout of, plugged in at start-up or later.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_devices.hpp"

struct SDL_Window;

namespace platform {

// The pad in use comes and goes with SDL's controller events, which the message loop hands over.
class SdlInputDevices : public InputDevices {
public:
    // A controller was attached (SDL's device index). True when it became the pad in use, which
    // happens when no pad is in use.
    virtual bool PadAttached(int deviceIndex) = 0;
    // A controller was pulled out (SDL's instance id). True when it was the pad in use; another
    // pad still plugged in then becomes the one in use.
    virtual bool PadDetached(int instanceId) = 0;
    virtual bool IsPadInUse(int instanceId) const = 0;
    // A joystick was attached (device index) or pulled out (instance id). True when it became, or
    // was, the raw joystick the rules read: the first one that is no pad, while none is read.
    virtual bool JoystickAttached(int deviceIndex) = 0;
    virtual bool JoystickDetached(int instanceId) = 0;
};

// Opens the keyboard; joystick 0 if SDL reports one and it is no game controller (the rules' raw
// reading; one plugged in later is taken up through JoystickAttached, and none is no error); and,
// when SDL's game-controller part is running, the first game controller present. Call after SDL_Init (video, joystick,
// events). The focus test compares SDL's keyboard focus with window; a null window has no focus to lose (for tests
// without a window).
std::unique_ptr<SdlInputDevices> OpenSdlInput(SDL_Window* window);

// SDL's names, read with SDL's own tables: a button ("a", "start", "dpleft"), a stick's half axis
// with its sign as in SDL's mappings ("-leftx", "+lefty"), a trigger ("righttrigger"). nullopt for
// anything else, a stick axis without a sign included.
std::optional<PadInput> PadInputOfName(std::string_view name);
std::string PadInputName(PadInput input);
// The virtual-key code of SDL's name of a key ("Left", "Space", "P", "Keypad 4"); case does not
// matter. nullopt for a name SDL does not know or a key without a code.
std::optional<std::uint8_t> VirtualKeyOfName(std::string_view name);
// SDL's name of the key a virtual-key code stands for ("P", "Pause", "Space"): the name
// VirtualKeyOfName reads back to the code; empty for a code no key gives.
std::string VirtualKeyName(std::uint8_t code);

// SDL's community database of layouts is about half a megabyte; room for it several times over.
constexpr std::uintmax_t kMaxPadMappingBytes = 4u << 20;

// Adds the pad layouts of a gamecontrollerdb.txt to SDL's own database. A missing file is no
// error; for one that cannot be read (no plain file, too large) or holds no layout, returns what
// is wrong, for the caller to say with the file's name. Never waits on a FIFO.
std::optional<std::string> AddPadMappings(const std::string& path);

}  // namespace platform
