#include "session/session.hpp"

#include <cstring>
#include <stdexcept>

#include "game/hud.hpp"
#include "rules/state.hpp"

namespace {
constexpr std::uint16_t kVkReturn = 0x0D;  // the keypad's Enter too
constexpr std::uint16_t kVkPause = 0x13;
constexpr std::uint16_t kVkP = 0x50;
constexpr const char* kPausedText = "ПАУЗА";
constexpr const char* kReplayOverText = "ЗАПИСЬ ОКОНЧЕНА";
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
}

bool PlaySession::PlaybackDone() const {
    return m_cursor ? m_cursor->Done() : m_playback.Script && m_ticks >= m_playback.ScriptTicks;
}

void PlaySession::AfterEachTick(TickHook hook) {
    if (hook && !m_recording.Sounds) throw std::invalid_argument("PlaySession: a tick hook needs the sound call log");
    m_afterTick = std::move(hook);
}

void PlaySession::PlayOut(std::int32_t lagCount) {
    // not through Idle: a headless display is always ready, and a tick it is not ready for still
    // counts here, as every tick of a recording does
    while (!PlaybackDone() && !m_mismatch) Tick(lagCount);
}

void PlaySession::KeyPressed(std::uint16_t virtualKey) {
    if ((virtualKey == kVkP || virtualKey == kVkPause) && !PlaybackDone()) {
        m_paused = !m_paused;
        m_heldFrame.clear();  // a pause holds the back buffer as it is now; going on lets it go
        if (!m_paused) m_resumed = true;
        m_form.PauseSound(m_paused);
    } else if (virtualKey == kVkReturn && !m_paused && !m_playback.Game && !m_playback.Script && m_form.ShipGone()) {
        m_form.NewGame();
        if (m_recording.Writer) m_recording.Writer->NewGame();
    }
}

void PlaySession::Idle(std::int32_t lagCount) {
    if (m_paused) {
        ShowHeldFrame(kPausedText);
    } else if (PlaybackDone()) {
        ShowHeldFrame(kReplayOverText);
    } else if (m_form.DXDraw1.IsReady()) {  // a tick the display is not ready for does nothing: not one of the game's
        Tick(m_resumed ? m_lastLag : lagCount);
        m_resumed = false;
    }
}

void PlaySession::Tick(std::int32_t lagCount) {
    if (m_cursor) {
        m_cursor->Advance();
        if (m_cursor->NewGameBefore()) m_form.NewGame();
        lagCount = m_cursor->Lag();
        m_playback.Input->Hold(m_cursor->States());
    } else if (m_playback.Script) {
        m_playback.Input->Hold(m_playback.Script->StatesAt(m_ticks + 1));
    }
    m_form.DXTimer1Timer(lagCount);
    ++m_ticks;
    m_lastLag = lagCount;

    if (!m_recording.Sounds) return;
    const auto digest = [&] {
        return m_digest->Of(
            m_ticks, m_form.DXSpriteEngine1.Engine(), m_form.DXImageList1.Items, m_recording.Sounds->Calls);
    };
    if (m_recording.Writer) {
        m_recording.Writer->Tick(lagCount, m_form.DXInput1.InputStates);
        if (m_recording.Writer->DigestDue()) m_recording.Writer->Digest(digest());
    }
    if (m_cursor && !m_mismatch && m_cursor->DigestAfter()) {
        const std::uint64_t replayed = digest();
        if (replayed != m_cursor->DigestAfter()->Value)
            m_mismatch = DigestMismatch{m_ticks, m_cursor->DigestAfter()->Value, replayed};
    }
    if (m_afterTick) m_afterTick(m_ticks, m_recording.Sounds->Calls);
    m_recording.Sounds->Calls.clear();
}

void PlaySession::ShowHeldFrame(const char* text) {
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
    DrawHudMessage(canvas, display.SurfaceWidth(), display.SurfaceHeight(), -1, text);  // over the frame, dimmed
    canvas.Release();
    display.Flip();
}
