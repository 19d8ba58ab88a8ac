// The simulator's platform: the headless display (always ready, presents nothing), input states
// from the script, and sound calls recorded instead of played.
#pragma once

#include <memory>
#include <vector>

#include "game/form.hpp"
#include "session/trace.hpp"
#include "media/input.hpp"
#include "media/key_bindings.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "platform/headless_input.hpp"

namespace sim {

class SimPlatform {
public:
    // With realText the heads-up display is rendered with the game's font (for frame pictures);
    // otherwise its calls are only recorded.
    explicit SimPlatform(bool realText);

    // Hands the devices to the form; this object keeps reaching them until the form is gone.
    FormPlatform MakeFormPlatform();
    void Show();  // the display's set-up, as the window's first showing does it

    // The states hold through the real Sample: the directions through the letter keys bound to
    // them, the buttons through the joystick's buttons.
    void SetStates(const TDXInputStates& states);
    std::vector<SoundCall> TakeSoundCalls();  // Play and Stop calls since the last take

    TDXDraw& Display() { return *m_display; }

private:
    std::unique_ptr<platform::HeadlessDisplay> m_ownedDisplay;
    std::unique_ptr<platform::HeadlessInput> m_ownedInput;
    std::unique_ptr<platform::RecordingAudio> m_ownedAudio;
    platform::HeadlessDisplay* m_display;
    platform::HeadlessInput* m_input;
    platform::RecordingAudio* m_audio;
    KeyAssigns m_assigns;
};

}  // namespace sim
