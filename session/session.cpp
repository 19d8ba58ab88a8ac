// The play session's ticks and its pictures between them: a tick of the game, recorded or checked
// against a recording; the held frame of a pause, a replay's end or a divergence, with the menu
// over it; the watch's line. The keys and buttons it hears are routed in session_keys.cpp.
#include "session/session.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "game/hall_panel.hpp"
#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "media/translation.hpp"
#include "media/wave_list.hpp"
#include "rules/state.hpp"

namespace {
constexpr const char* kPausedText = N_("ПАУЗА");
constexpr const char* kPadGoneText = N_("Геймпад отключён");
constexpr const char* kReplayOverText = N_("ЗАПИСЬ ОКОНЧЕНА");
constexpr const char* kDivergedText = N_("РАСХОЖДЕНИЕ");  // a replay that went its own way, with the tick
constexpr const char* kWatchOverKeys = N_("Backspace — к залу славы,  Esc — выход");
constexpr int kNoteSizePt = 15;     // the HUD's: the line under the held text
constexpr int kWordUpYPx = 60;      // the pause word over the menu's longer screens
constexpr int kMenuGapPx = 14;      // between the pause word (or its second line) and the menu
constexpr int kTopMenuLiftPx = 52;  // two menu lines: the top screen's last item clears the weapon line
// under the status line: the ship the watch is about flies in the bottom band
constexpr int kWatchXPx = 20, kWatchYPx = 30, kWatchLinePx = 22, kWatchPadPx = 6;

// the keys that work a watch, naming the player's pause key
std::string WatchKeys(const std::string& pauseKey, bool back) {
    return (pauseKey.empty() ? std::string() : pauseKey + Tr(" — пауза,  ")) +
           Tr("пробел — шаг,  влево и вправо — скорость,  ") + (back ? Tr("Backspace — назад,  ") : "") +
           Tr("Esc — выход");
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
    // the player's music volume is the sting's
    if (!m_form.EndSting().empty()) m_form.DXSound1.LoadPhrase(m_form.EndSting(), kWaveMusic);
}

bool PlaySession::PlaybackDone() const {
    if (m_cursor && m_playback.Until > 0 && m_ticks >= m_playback.Until) return true;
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

void PlaySession::SetMenu(PauseMenu* menu, std::function<void(MenuEvent)> onChange) {
    m_menu = menu;
    m_onMenuChange = std::move(onChange);
    if (m_menu) {
        m_menu->SetGameInProgress(!m_shipGone);
        m_menu->Open();
    }
}

void PlaySession::PauseOnHall() {
    if (!m_menu || m_paused) return;
    TogglePause();
    CarryOut(m_menu->OpenOnHall());
}

void PlaySession::ShowWatchLine() {
    if (!m_playback.Game) return;
    std::function<void()> before = std::move(m_form.OverFrame);
    m_form.OverFrame = [this, before] {
        if (before) before();
        TDXDraw& display = m_form.DXDraw1;
        if (!display.Surface()) return;
        const std::int64_t last =
            m_playback.Until > 0 ? std::min(m_playback.Until, m_playback.Game->Ticks) : m_playback.Game->Ticks;
        const std::int64_t total = std::max<std::int64_t>(last, 1);
        const std::int64_t tick = m_ticks + 1;  // drawn inside the tick, before it is counted
        const std::string line = Tr("ЗАПИСЬ  ×") + std::to_string(m_speed) + Tr("   тик ") + std::to_string(tick) +
                                 Tr(" из ") + std::to_string(last) + " (" + std::to_string(tick * 100 / total) +
                                 Tr(" %)   фраги ") + std::to_string(Game.Frags);
        // pale on a darkened strip, without a halo: the line changes every tick, and a halo's
        // rendering each frame would cost the replay its pace on a slow machine
        platform::TextCanvas& canvas = display.Canvas();
        canvas.SetSizePt(kHudSizePt);
        canvas.SetHalo(kHudHalo, 0);
        const std::string keys = WatchKeys(m_pauseKeyName, static_cast<bool>(m_watchBack));
        const int width = std::max(canvas.TextSize(line).Width, canvas.TextSize(keys).Width) + 2 * kWatchPadPx;
        DarkenBox(*display.Surface(),
                  kWatchXPx - kWatchPadPx,
                  kWatchYPx - kWatchPadPx / 2,
                  width,
                  2 * kWatchLinePx + kWatchPadPx);
        canvas.SetColor(kHudHalo);
        canvas.TextOut(kWatchXPx, kWatchYPx, line);
        canvas.TextOut(kWatchXPx, kWatchYPx + kWatchLinePx, keys);
        canvas.Release();
    };
}

void PlaySession::PadLost() {
    m_padGone = true;
    if (!m_paused) TogglePause(PauseCause::Device);
}

void PlaySession::PadFound() { m_padGone = false; }

void PlaySession::FocusLost() {
    if (m_pauseOnFocusLoss && !m_paused) TogglePause(PauseCause::Device);
}

void PlaySession::TogglePause(PauseCause cause) {
    if (PlaybackDone() || m_mismatch) return;
    m_paused = !m_paused;
    if (m_paused && m_menu) {
        m_menu->SetGameInProgress(!m_shipGone);
        m_menu->Open();
        // the table shows already: the player's pause goes on to it, for its runs checked and
        // watched; a lost focus or pad asked for nothing, so it starts no checks
        if (cause == PauseCause::Player && m_shipGone && !m_playback.Game && !m_playback.Script)
            CarryOut(m_menu->OpenOnHall());
    }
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
    if (m_paused && m_stepPending && m_playback.Game && !PlaybackDone() && !m_mismatch && m_form.DXDraw1.IsReady()) {
        m_stepPending = false;
        Tick(m_lastLag, true);
        m_heldFrame.clear();  // the pause holds the frame of the tick just stepped
        return;
    }
    m_stepPending = false;
    if (!m_paused && m_playback.Game && m_speed > 1 && !PlaybackDone() && !m_mismatch && m_form.DXDraw1.IsReady()) {
        // fast: the ticks of this frame run unseen but the last, every digest checked as it comes
        for (int i = 1; i < m_speed && !PlaybackDone() && !m_mismatch; ++i) {
            m_form.ShowFrames = false;
            Tick(lagCount, true);
            m_form.ShowFrames = true;
        }
        if (PlaybackDone() || m_mismatch) return;
    }
    if (m_paused) {
        ShowHeldFrame(Tr(kPausedText), m_padGone ? Tr(kPadGoneText) : std::string_view{}, m_keysHintTicks > 0);
    } else if (m_mismatch) {
        ShowHeldFrame(Tr(kDivergedText), m_divergenceTick);
    } else if (PlaybackDone()) {
        ShowHeldFrame(Tr(kReplayOverText), Tr(m_watchBack ? kWatchOverKeys : "Esc — выход"));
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
            m_divergenceTick =
                Tr("ТИК ") + std::to_string(m_ticks) + (m_watchBack ? std::string("   ") + Tr(kWatchOverKeys) : "");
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
    if (m_heldFrame.empty()) {
        m_heldFrame.assign(surface->Bits(), surface->Bits() + bytes);        // a replay's end
        m_heldHint = m_form.ShowKeysHint ? m_form.KeysHint : std::string();  // the play's line, in the frame
    }
    if (m_heldFrame.size() == bytes) std::memcpy(surface->Bits(), m_heldFrame.data(), bytes);
    platform::TextCanvas& canvas = display.Canvas();
    const std::string message(text);
    const int width = display.SurfaceWidth(), height = display.SurfaceHeight();
    // the menu's other screens need the room: the word goes up to where the ship-gone message stands
    const bool menuBelow = m_menu && m_paused;
    const bool wordUp = menuBelow && m_menu->Current() != PauseMenu::Screen::Top;
    canvas.SetSizePt(kHudMessageSizePt);
    const platform::TextExtent extent = canvas.TextSize(text);
    const int wordTop = wordUp ? kWordUpYPx : (height - extent.Height) / 2 - (menuBelow ? kTopMenuLiftPx : 0);
    platform::TextExtent under{};
    if (!second.empty()) {
        canvas.SetSizePt(kNoteSizePt);
        under = canvas.TextSize(second);
    }
    if (menuBelow) {
        // the ship-gone message and the table lie in the held frame where the menu goes: gone
        if (m_shipGone) surface->Fill(0);
        canvas.DimFrame(kHudDimPercent);
        // the menu's box behind the word too, where frozen enemies would cross it
        DrawPauseMenu(*surface, canvas, *m_menu, wordTop + extent.Height + under.Height + kMenuGapPx, wordTop);
        DrawHudMessageText(canvas, width, height, wordTop, message.c_str());
    } else {
        DrawHudMessage(canvas, width, height, wordTop, message.c_str());  // over the frame, dimmed
    }
    if (!second.empty()) {
        canvas.SetSizePt(kNoteSizePt);
        canvas.TextOut((width - under.Width) / 2, wordTop + extent.Height, second);
    }
    DrawHudLines(canvas, Game);  // the dimming took them down with the world; the figures still count
    if (keysHint && menuBelow) ClearKeysHint(*surface, canvas, m_heldHint);  // the menu's line owns the place
    if (keysHint)
        DrawKeysHint(
            canvas,
            menuBelow ? m_menu->KeysHint() : m_form.KeysHint);  // after the dimming, so it reads as clearly as in play
    canvas.Release();
    display.Flip();
}
