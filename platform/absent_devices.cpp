// The devices the game runs without: a sound device that plays nothing and input devices that
// hold nothing. The platform chooses them once, so nothing above it asks whether a device is there.
#include "platform/audio.hpp"
#include "platform/input_devices.hpp"

namespace platform {
namespace {

class SilentAudio final : public Audio {
public:
    void Load(int, std::span<const std::uint8_t>) override {}
    void Play(int) override {}
    void Stop(int) override {}
};

class EmptyInput final : public InputDevices {
public:
    bool WindowHasFocus() override { return true; }
    bool KeyboardOpen() override { return false; }
    void ReadKeys(std::array<bool, 256>& down) override { down.fill(false); }
    bool ReadJoystick(JoystickReading&) override { return false; }
};

}  // namespace

std::unique_ptr<Audio> MakeSilentAudio() { return std::make_unique<SilentAudio>(); }
std::unique_ptr<InputDevices> MakeEmptyInput() { return std::make_unique<EmptyInput>(); }

}  // namespace platform
