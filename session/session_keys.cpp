// What the play session does with a key or a pad's button: the watch's keys (speed, a step, back)
// first, then the pause menu's while it is open, then pausing and a new game. Carrying out what the
// menu chose is here too.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "media/translation.hpp"
#include "media/wave_list.hpp"
#include "platform/virtual_keys.hpp"
#include "session/session.hpp"

namespace {
constexpr int kMostSpeed = 8;

template <class Code, std::size_t N>
bool Holds(const std::array<Code, N>& slots, Code code) {
    for (const Code& slot : slots)
        if (slot == code) return true;
    return false;
}
}  // namespace

bool PlaySession::MenuKeyPressed(std::uint16_t virtualKey) {
    if (!m_menu || !m_paused || PlaybackDone() || m_mismatch) return false;
    if (m_menu->Binding()) {
        CarryOut(m_menu->BindKey(virtualKey));
        return true;
    }
    std::optional<MenuKey> key;
    switch (virtualKey) {
        case vk::kUp: key = MenuKey::Up; break;
        case vk::kDown: key = MenuKey::Down; break;
        case vk::kLeft: key = MenuKey::Left; break;
        case vk::kRight: key = MenuKey::Right; break;
        case vk::kReturn: key = MenuKey::Choose; break;
        case vk::kBackspace: key = MenuKey::Back; break;
        default:
            if (Holds(m_keys.Pause, virtualKey)) key = MenuKey::Back;  // from the top: go on, as P always did
            break;
    }
    if (!key) return true;  // paused, the menu has every key: none reaches the game
    CarryOut(m_menu->Press(*key));
    return true;
}

bool PlaySession::MenuPadPressed(int button) {
    if (!m_menu || !m_paused || PlaybackDone() || m_mismatch) return false;
    if (m_menu->Binding()) {
        CarryOut(m_menu->BindPadButton(button));
        return true;
    }
    const platform::PadInput input{platform::PadInput::Kind::Button, static_cast<std::uint8_t>(button)};
    std::optional<MenuKey> key;
    switch (button) {
        case platform::kPadDpadUp: key = MenuKey::Up; break;
        case platform::kPadDpadDown: key = MenuKey::Down; break;
        case platform::kPadDpadLeft: key = MenuKey::Left; break;
        case platform::kPadDpadRight: key = MenuKey::Right; break;
        case platform::kPadA: key = MenuKey::Choose; break;
        case platform::kPadB: key = MenuKey::Back; break;
        default:
            if (Holds(m_pad[static_cast<std::size_t>(ControlAction::Pause)], input)) key = MenuKey::Back;
            break;
    }
    if (key) CarryOut(m_menu->Press(*key));
    return true;
}

void PlaySession::PadStickPushed(int dpadButton) {
    if (m_menu && m_paused && !m_menu->Binding()) MenuPadPressed(dpadButton);
}

void PlaySession::CarryOut(MenuEvent event) {
    const MenuValues& values = m_menu->Values();
    switch (event) {
        case MenuEvent::None: return;
        case MenuEvent::Continue: TogglePause(); break;
        case MenuEvent::Quit: m_form.FormKeyDown(vk::kEscape, 0); break;  // as Escape: the program ends
        case MenuEvent::Music:
            m_form.DXSound1.SetVolume(kWaveMusic, values.Music);
            m_form.DXSound1.Audition(kWaveMusic);  // the pause holds the music: heard alone, at once
            break;
        case MenuEvent::Effects:
            for (int wave = 0; wave < kWaveCount; ++wave)
                if (wave != kWaveMusic) m_form.DXSound1.SetVolume(wave, values.Effects);
            m_form.DXSound1.Audition(kWaveShot);  // the shot: the effect a player hears most
            break;
        case MenuEvent::PauseOnFocusLoss: m_pauseOnFocusLoss = values.PauseOnFocusLoss; break;
        case MenuEvent::Language:
            SetLanguage(values.Language);
            m_offerLanguage = false;  // taken up
            SetPauseKeyName(std::string(m_pauseKeyName));
            break;
        case MenuEvent::Controls:
            m_keys = values.Commands;
            m_pad = values.Pad;
            // a replay's states are the recording's, whatever the keys
            if (!m_playback.Game && !m_playback.Script) m_form.DXInput1.Rebind(values.Keys, values.Pad);
            break;
        default: break;  // the screen and the hall of fame are the program's
    }
    if (m_onMenuChange) m_onMenuChange(event);
}

bool PlaySession::WatchKeyPressed(std::uint16_t virtualKey) {
    if (!m_playback.Game) return false;
    if (virtualKey == vk::kBackspace && m_watchBack) {
        m_watchBack();
        return true;
    }
    if (PlaybackDone() || m_mismatch) return false;
    if (virtualKey == vk::kRight || virtualKey == vk::kLeft) {
        m_speed = virtualKey == vk::kRight ? std::min(m_speed * 2, kMostSpeed) : std::max(m_speed / 2, 1);
        return true;
    }
    if (virtualKey == vk::kSpace && m_paused) {
        m_stepPending = true;
        return true;
    }
    return false;
}

// a pad works a watch as the keys do: east back, the D-pad's sides the speed, south a step
bool PlaySession::WatchPadPressed(int button) {
    switch (button) {
        case platform::kPadB: return m_watchBack && WatchKeyPressed(vk::kBackspace);
        case platform::kPadDpadLeft: return WatchKeyPressed(vk::kLeft);
        case platform::kPadDpadRight: return WatchKeyPressed(vk::kRight);
        case platform::kPadA: return WatchKeyPressed(vk::kSpace);
        default: return false;
    }
}

void PlaySession::KeyPressed(std::uint16_t virtualKey) {
    if (virtualKey == 0) return;  // an empty slot names no key
    if (WatchKeyPressed(virtualKey) || MenuKeyPressed(virtualKey)) return;
    if (Holds(m_keys.Pause, virtualKey))
        TogglePause();
    else if (Holds(m_keys.NewGame, virtualKey))
        StartNewGame();
}

void PlaySession::PadPressed(int button) {
    if (WatchPadPressed(button) || MenuPadPressed(button)) return;
    const platform::PadInput input{platform::PadInput::Kind::Button, static_cast<std::uint8_t>(button)};
    if (Holds(m_pad[static_cast<std::size_t>(ControlAction::Pause)], input))
        TogglePause();
    else if (Holds(m_pad[static_cast<std::size_t>(ControlAction::NewGame)], input))
        StartNewGame();
}
