// The game started as the window starts it, on the headless platform: the game state at its
// starting values (as in a fresh process), the seed, Form1 with its sprites, the display set up,
// and the music's start dropped (it belongs to no tick). The simulator, its replay, the
// benchmarks and the tests start their games here.
#pragma once

#include <cstdint>
#include <memory>

#include "game/form.hpp"
#include "platform/headless_display.hpp"
#include "session/session.hpp"

struct HeadlessDevices {
    std::unique_ptr<platform::InputDevices> Input = nullptr;  // null: devices that hold what Hold is given
    std::unique_ptr<platform::Audio> Sound = nullptr;         // beneath the call log; null: the silent device
    platform::HeadlessDisplay::CanvasMaker Canvas = {};       // empty: a canvas that records what the HUD wrote
};

class HeadlessGame {
public:
    explicit HeadlessGame(std::uint32_t seed, HeadlessDevices devices = {});
    ~HeadlessGame();  // the form goes, and the game state takes its starting values again
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    TForm1& Form() { return *m_form; }
    platform::HeadlessDisplay& Display() { return *m_display; }
    SoundCallLog& Sounds() { return *m_sounds; }
    ReplayInput* Held() { return m_held; }  // null when the caller gave its own input devices
    void Hold(const TDXInputStates& states);

    // The play session's view of this game: the call log, and the held devices for a playback.
    PlaySession::Recording Recording(ReplayWriter* writer = nullptr) { return {writer, m_sounds}; }
    PlaySession::Playback Playing(const Replay& replay) { return {&replay, m_held}; }
    PlaySession::Playback Playing(const InputScript& script, std::int64_t ticks) {
        return {nullptr, m_held, &script, ticks};
    }

private:
    platform::HeadlessDisplay* m_display;
    SoundCallLog* m_sounds;
    ReplayInput* m_held = nullptr;
    std::unique_ptr<TForm1> m_form;
};
