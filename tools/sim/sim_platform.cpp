/*
 * Holds the simulator's devices until a form takes them, and drives them from outside afterwards.
 * The raw pointers stay behind when MakeFormPlatform moves the owners out, so the other methods
 * still reach the same objects. SetStates feeds input in, and TakeSoundCalls collects the sounds
 * recorded since.
 */
#include "tools/sim/sim_platform.hpp"

#include "media/input_names.hpp"
#include "platform/sdl_text_canvas.hpp"

namespace sim {

// The raw pointers are read from the owners, so the header must keep declaring the owners first.
SimPlatform::SimPlatform(bool realText)
    : m_ownedDisplay(realText ? std::make_unique<platform::HeadlessDisplay>(&platform::MakeTtfCanvas)
                              : std::make_unique<platform::HeadlessDisplay>()),
      m_ownedInput(std::make_unique<platform::HeadlessInput>()),
      m_ownedAudio(std::make_unique<platform::RecordingAudio>()),
      m_display(m_ownedDisplay.get()),
      m_input(m_ownedInput.get()),
      m_audio(m_ownedAudio.get()),
      m_assigns(ReadKeyAssigns(StoredKeyAssigns())) {
    m_input->JoystickAttached = true;
}

// Good for one call: a second would hand out null devices.
FormPlatform SimPlatform::MakeFormPlatform() {
    FormPlatform platform;
    platform.Display = std::move(m_ownedDisplay);
    platform.Input = std::move(m_ownedInput);
    platform.Audio = std::move(m_ownedAudio);
    return platform;
}

void SimPlatform::Show() { m_display->Initialize(); }

void SimPlatform::SetStates(const TDXInputStates& states) {
    const HeldDevices held = DevicesHolding(states, m_assigns);
    m_input->Keys = held.Keys;
    m_input->Joystick.Buttons = held.Buttons;
}

std::vector<SoundCall> SimPlatform::TakeSoundCalls() {
    std::vector<SoundCall> calls;
    for (const platform::AudioCall& call : m_audio->Calls) {
        if (call.Kind == platform::AudioCallKind::Play)
            calls.push_back({true, call.Wave});
        else if (call.Kind == platform::AudioCallKind::Stop)
            calls.push_back({false, call.Wave});
    }
    // Without this the next take would report the same sounds again.
    m_audio->Calls.clear();
    return calls;
}

}  // namespace sim
