/*
 * Builds a game on headless devices and takes it down again, resetting the shared Game and
 * RandSeed, so two of these must not live at once.
 */
#include "session/headless_game.hpp"

#include <stdexcept>

#include "rules/random.hpp"
#include "rules/state.hpp"

HeadlessGame::HeadlessGame(std::uint32_t seed, HeadlessDevices devices) {
    Game = {};
    RandSeed = seed;
    FormPlatform platform;
    auto display = std::make_unique<platform::HeadlessDisplay>(std::move(devices.Canvas));
    // The form will own the devices; raw pointers are kept before each move and stay good only
    // while m_form lives.
    m_display = display.get();
    platform.Display = std::move(display);
    if (devices.Input) {
        platform.Input = std::move(devices.Input);
    } else {
        auto held = std::make_unique<ReplayInput>(ReadKeyAssigns(StoredKeyAssigns()));
        m_held = held.get();
        platform.Input = std::move(held);
    }
    auto sounds =
        std::make_unique<SoundCallLog>(devices.Sound ? std::move(devices.Sound) : platform::MakeSilentAudio());
    m_sounds = sounds.get();
    platform.Audio = std::move(sounds);
    m_form = std::make_unique<TForm1>(std::move(platform));
    m_display->Initialize();  // as the window's first showing does it
    m_sounds->Calls.clear();  // the music's start belongs to no tick
}

HeadlessGame::~HeadlessGame() {
    // The form goes first, so nothing its teardown writes to Game outlives the reset.
    m_form.reset();
    Game = {};
}

void HeadlessGame::Hold(const TDXInputStates& states) {
    if (!m_held) throw std::logic_error("HeadlessGame::Hold: the game reads the caller's own input devices");
    m_held->Hold(states);
}
