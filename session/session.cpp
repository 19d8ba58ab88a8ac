#include "session/session.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "media/wave_list.hpp"
#include "rules/state.hpp"

namespace {
constexpr const char* kPausedText = "ПАУЗА";
constexpr const char* kPadGoneText = "Геймпад отключён";
constexpr const char* kReplayOverText = "ЗАПИСЬ ОКОНЧЕНА";
constexpr const char* kDivergedText = "РАСХОЖДЕНИЕ";  // a replay that went its own way, with the tick
constexpr int kNoteSizePt = 15;                       // the HUD's: the line under the held text

template <class Code, std::size_t N>
bool Holds(const std::array<Code, N>& slots, Code code) {
    for (const Code& slot : slots)
        if (slot == code) return true;
    return false;
}
}  // namespace

void SoundCallLog::Play(int wave) {
    Calls.push_back({true, wave});
    m_device->Play(wave);
}

void SoundCallLog::Stop(int wave) {
    Calls.push_back({false, wave});
    m_device->Stop(wave);
}

PlaySession::PlaySession(TForm1& form, Recording recording, Playback playback)
    : m_form(form), m_recording(recording), m_playback(playback) {
    if (m_playback.Game) m_cursor.emplace(*m_playback.Game);
    if (m_recording.Writer || m_playback.Game) m_digest = std::make_unique<TraceDigest>();
    if ((m_recording.Writer || m_playback.Game) && !m_recording.Sounds)
        throw std::invalid_argument("PlaySession: recording and replaying need the sound call log");
    if ((m_playback.Game || m_playback.Script) && !m_playback.Input)
        throw std::invalid_argument("PlaySession: replaying needs its input devices");
    if (m_recording.Sounds) m_recording.Sounds->Calls.clear();  // the music's start belongs to no tick
    m_form.DXSound1.LoadPhrase(EndSting(), kWaveMusic);         // the player's music volume is the sting's
}

bool PlaySession::PlaybackDone() const {
    return m_cursor ? m_cursor->Done() : m_playback.Script && m_ticks >= m_playback.ScriptTicks;
}

void PlaySession::AfterEachTick(TickHook hook) {
    if (hook && !m_recording.Sounds) throw std::invalid_argument("PlaySession: a tick hook needs the sound call log");
    m_afterTick = std::move(hook);
}

void PlaySession::PlayOut(std::int32_t lagCount, const std::function<void(std::int64_t tick)>& afterTick) {
    // not through Idle: a headless display is always ready, and a tick it is not ready for still
    // counts here, as every tick of a recording does
    while (!PlaybackDone() && !m_mismatch) {
        Tick(lagCount, false);
        if (afterTick) afterTick(m_ticks);
    }
}

void PlaySession::SetCommands(const CommandKeys& keys, const PadBindings& pad) {
    m_keys = keys;
    m_pad = pad;
}

void PlaySession::KeyPressed(std::uint16_t virtualKey) {
    if (virtualKey == 0) return;  // an empty slot names no key
    if (Holds(m_keys.Pause, virtualKey))
        TogglePause();
    else if (Holds(m_keys.NewGame, virtualKey))
        StartNewGame();
}

void PlaySession::PadPressed(int button) {
    const platform::PadInput input{platform::PadInput::Kind::Button, static_cast<std::uint8_t>(button)};
    if (Holds(m_pad[static_cast<std::size_t>(ControlAction::Pause)], input))
        TogglePause();
    else if (Holds(m_pad[static_cast<std::size_t>(ControlAction::NewGame)], input))
        StartNewGame();
}

void PlaySession::PadLost() {
    m_padGone = true;
    if (!m_paused) TogglePause();
}

void PlaySession::PadFound() { m_padGone = false; }

void PlaySession::FocusLost() {
    if (m_pauseOnFocusLoss && !m_paused) TogglePause();
}

void PlaySession::TogglePause() {
    if (PlaybackDone() || m_mismatch) return;
    m_paused = !m_paused;
    m_heldFrame.clear();  // a pause holds the back buffer as it is now; going on lets it go
    if (!m_paused) {
        m_resumed = true;
        m_padGone = false;  // the player went on: the words have been read
    }
    m_form.PauseSound(m_paused);
}

void PlaySession::StartNewGame() {
    if (m_paused || m_playback.Game || m_playback.Script || !m_form.ShipGone()) return;
    m_form.NewGame();
    m_form.DXSound1.StopPhrase();
    m_gameStart = m_ticks;
    m_shipGone = false;
    if (m_recording.Writer) m_recording.Writer->NewGame();
}

void PlaySession::Idle(std::int32_t lagCount) {
    if (m_paused) {
        ShowHeldFrame(kPausedText, m_padGone ? kPadGoneText : std::string_view{}, m_keysHintTicks > 0);
    } else if (m_mismatch) {
        ShowHeldFrame(kDivergedText, m_divergenceTick);
    } else if (PlaybackDone()) {
        ShowHeldFrame(kReplayOverText);
    } else if (m_form.DXDraw1.IsReady()) {  // a tick the display is not ready for does nothing: not one of the game's
        Tick(m_resumed ? m_lastLag : lagCount, true);
        m_resumed = false;
    }
}

void PlaySession::Tick(std::int32_t lagCount, bool readyAsked) {
    if (m_cursor) {
        m_cursor->Advance();
        if (m_cursor->NewGameBefore()) {
            m_form.NewGame();
            m_form.DXSound1.StopPhrase();
            m_gameStart = m_ticks;
            m_shipGone = false;
        }
        lagCount = m_cursor->Lag();
        m_playback.Input->Hold(m_cursor->States());
    } else if (m_playback.Script) {
        m_playback.Input->Hold(m_playback.Script->StatesAt(m_ticks + 1));
    }
    m_form.ShowKeysHint = m_ticks < m_keysHintTicks;
    if (readyAsked || m_form.DXDraw1.IsReady()) m_form.ReadyTick(lagCount);
    ++m_ticks;
    m_lastLag = lagCount;

    if (!m_recording.Sounds) {
        NoteShipGone();
        return;
    }
    const auto digest = [&] {
        return m_digest->Of(
            m_ticks, m_form.DXSpriteEngine1.Engine(), m_form.DXImageList1.Items, m_recording.Sounds->Calls);
    };
    if (m_recording.Writer) {
        // a recording that cannot be written (a full disk) costs the recording, never the game
        try {
            m_recording.Writer->Tick(lagCount, m_form.DXInput1.InputStates);
            if (m_recording.Writer->DigestDue()) m_recording.Writer->Digest(digest());
        } catch (const ReplayError& e) {
            m_recordingFault = e.what();
        }
    }
    if (m_cursor && !m_mismatch && m_cursor->DigestAfter()) {
        const std::uint64_t replayed = digest();
        if (replayed != m_cursor->DigestAfter()->Value) {
            m_mismatch = DigestMismatch{m_ticks, m_cursor->DigestAfter()->Value, replayed};
            m_divergenceTick = "ТИК " + std::to_string(m_ticks);
        }
    }
    if (m_afterTick) m_afterTick(m_ticks, m_recording.Sounds->Calls);
    m_recording.Sounds->Calls.clear();
    NoteShipGone();
}

GameEnd PlaySession::GameSoFar() const { return {Game.Frags, m_ticks - m_gameStart}; }

void PlaySession::NoteShipGone() {
    if (m_shipGone || !m_form.ShipGone()) return;
    m_shipGone = true;
    m_form.DXSound1.PlayPhrase();  // the moment the HUD says the ship is gone
    if (m_onShipGone) m_onShipGone(GameSoFar());
}

void PlaySession::ShowHeldFrame(std::string_view text, std::string_view second, bool keysHint) {
    TDXDraw& display = m_form.DXDraw1;
    if (!display.IsReady()) return;
    TDirectDrawSurface* surface = display.Surface();
    // drawn afresh each time, so a display that lost its surfaces (a switch to or from full
    // screen) still shows the frame, and the text is never blended over itself
    if (!surface) return;
    const std::size_t bytes = static_cast<std::size_t>(surface->Pitch()) * static_cast<std::size_t>(surface->Height());
    if (m_heldFrame.empty()) m_heldFrame.assign(surface->Bits(), surface->Bits() + bytes);  // a replay's end
    if (m_heldFrame.size() == bytes) std::memcpy(surface->Bits(), m_heldFrame.data(), bytes);
    platform::TextCanvas& canvas = display.Canvas();
    const std::string message(text);
    DrawHudMessage(
        canvas, display.SurfaceWidth(), display.SurfaceHeight(), -1, message.c_str());  // over the frame, dimmed
    if (!second.empty()) {
        const platform::TextExtent extent = canvas.TextSize(text);  // in the message's size, still set
        canvas.SetSizePt(kNoteSizePt);
        const platform::TextExtent under = canvas.TextSize(second);
        canvas.TextOut(
            (display.SurfaceWidth() - under.Width) / 2, (display.SurfaceHeight() + extent.Height) / 2, second);
    }
    DrawHudLines(canvas, Game);  // the dimming took them down with the world; the figures still count
    if (keysHint) DrawKeysHint(canvas, m_form.KeysHint);  // after the dimming, so it reads as clearly as in play
    canvas.Release();
    display.Flip();
}
