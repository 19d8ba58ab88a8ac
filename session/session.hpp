// What the player does around the game itself: pausing, starting a new game once the ship is
// gone, and recording or replaying a game. It stands between the message loop and Form1, and it
// is the one thing that steps the game: the window, its replay and the simulator all tick here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/form.hpp"
#include "game/pause_menu.hpp"
#include "media/controls.hpp"
#include "media/input_names.hpp"
#include "media/key_bindings.hpp"
#include "platform/audio.hpp"
#include "platform/input_devices.hpp"
#include "session/input_script.hpp"
#include "session/replay_file.hpp"
#include "session/trace.hpp"
#include "session/trace_digest.hpp"

// The sound device with its Play and Stop calls noted, as the simulator's trace lists them, so a
// recorded game's digests match the simulator's. The device may be the silent one.
class SoundCallLog final : public platform::Audio {
public:
    explicit SoundCallLog(std::unique_ptr<platform::Audio> device) : m_device(std::move(device)) {}
    void Load(int wave, std::span<const std::uint8_t> file) override { m_device->Load(wave, file); }
    void LoadStreamed(int wave, std::span<const std::uint8_t> file) override { m_device->LoadStreamed(wave, file); }
    void Play(int wave) override;
    void Stop(int wave) override;
    void SetFocus(bool focused) override { m_device->SetFocus(focused); }
    void SetPaused(bool paused) override { m_device->SetPaused(paused); }
    void SetVolume(int wave, int percent) override { m_device->SetVolume(wave, percent); }
    void Audition(int wave) override { m_device->Audition(wave); }  // the menu's, no tick's
    // the end sting is the session's, not the game's: no trace lists it
    void LoadPhrase(std::span<const std::uint8_t> file, int volumeOf) override { m_device->LoadPhrase(file, volumeOf); }
    void PlayPhrase() override { m_device->PlayPhrase(); }
    void StopPhrase() override { m_device->StopPhrase(); }
    std::vector<SoundCall> Calls;  // since the last clear; the capacity stays, so no tick allocates

private:
    std::unique_ptr<platform::Audio> m_device;
};

// The input devices of a replay or an input script: they hold the given states, so the real Sample
// reads exactly these, with the window always in focus (a recording holds the states as the game
// read them): the directions through the keys bound to them, the buttons through the joystick's.
class ReplayInput final : public platform::InputDevices {
public:
    explicit ReplayInput(const KeyAssigns& assigns) : m_assigns(assigns) {}
    void Hold(const TDXInputStates& states) { m_held = DevicesHolding(states, m_assigns); }
    bool WindowHasFocus() override { return true; }
    bool KeyboardOpen() override { return true; }
    void ReadKeys(std::array<bool, 256>& down) override { down = m_held.Keys; }
    bool ReadJoystick(platform::JoystickReading& reading) override {
        reading = {};
        reading.Buttons = m_held.Buttons;
        return true;
    }

private:
    KeyAssigns m_assigns;
    HeldDevices m_held;
};

struct GameEnd {
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;  // the game's own, from its start or its new game
};
struct SessionRecording {
    ReplayWriter* Writer = nullptr;  // null: nothing is recorded
    SoundCallLog* Sounds = nullptr;  // the form's sound device, needed while recording or replaying
};
struct SessionPlayback {
    const Replay* Game = nullptr;         // a recorded game: its lags, states and new games, its digests checked
    ReplayInput* Input = nullptr;         // the form's input devices while a game or a script plays
    const InputScript* Script = nullptr;  // or an input script's states for ScriptTicks ticks (headless)
    std::int64_t ScriptTicks = 0;         // neither: the player plays
    std::int64_t Until = 0;               // a recorded game watched only up to this tick (one game of a run); 0: all
};

// The first tick whose digest is not the recorded game's, with both values.
struct DigestMismatch {
    std::int64_t Tick;
    std::uint64_t Recorded, Replayed;
};

class PlaySession {
public:
    using Recording = SessionRecording;
    using Playback = SessionPlayback;
    PlaySession(TForm1& form, Recording recording = {}, Playback playback = {});

    // The keys and pad buttons that pause and start a new game, in place of the defaults.
    void SetCommands(const CommandKeys& keys, const PadBindings& pad);
    // The key the keys' line names for pausing (the name of keys.Pause's first key); empty: none.
    void SetPauseKeyName(std::string_view name) {
        m_pauseKeyName = name;
        m_form.KeysHint = KeysHintText(name, m_offerLanguage);
    }
    // The keys' line offers the menu's choice of language too (a first start in another locale).
    void OfferLanguage() {
        m_offerLanguage = true;
        SetPauseKeyName(std::string(m_pauseKeyName));
    }
    const std::string& PauseKeyName() const { return m_pauseKeyName; }
    // A key went down (not an auto-repeat): P or Pause pauses and resumes; Enter or keypad Enter
    // starts a new game once the ship is gone, unless paused or replaying.
    void KeyPressed(std::uint16_t virtualKey);
    // The window lost the focus or was minimised: the game pauses as P pauses it (unless that is
    // turned off, when the world runs on as the rules say), until the player goes on with P.
    void FocusLost();
    void SetPauseOnFocusLoss(bool on) { m_pauseOnFocusLoss = on; }
    // A button of the pad in use went down: Start as P, Back as Enter.
    void PadPressed(int button);
    // The pad in use was pulled out: the game pauses (if it was not) and says so; a pad found again
    // takes the words away and leaves the pause to the player.
    void PadLost();
    void PadFound();
    bool PadGone() const { return m_padGone; }
    // The menu under "ПАУЗА", driven by the menu keys while paused (arrows, Enter, Backspace, the
    // pause keys; the D-pad and the stick, the south and east buttons, the pause buttons). The
    // session carries out going on, quitting, the volumes, the focus pause and the controls
    // itself, then tells onChange of every change (to keep it, or for the screen). Null: no menu.
    void SetMenu(PauseMenu* menu, std::function<void(MenuEvent)> onChange = {});
    // The pad's left stick pushed one way (as that D-pad button), for the menu.
    void PadStickPushed(int dpadButton);
    // Watching a recorded game in the window: a line with the speed, the tick, how far through it
    // is and the frags; Left and Right change the speed (x1, x2, x4, x8: that many ticks a frame,
    // each digest still checked), and while paused Space steps one tick.
    void ShowWatchLine();
    // Watching from the game's own hall of fame: Backspace or the pad's east button goes back to
    // the game (back is called; the watch's line names it), also once the game watched has ended.
    void WatchFromGame(std::function<void()> back) { m_watchBack = std::move(back); }
    int Speed() const { return m_speed; }
    // A game started after a watch: it waits paused, on the hall of fame the player went from.
    void PauseOnHall();
    // An idle pass of the message loop: one tick of the game, or the held frame while paused
    // (and after a replay's last tick).
    void Idle(std::int32_t lagCount);
    // Headless: every tick of the replay or script, each with lagCount unless the recording gives
    // its own, up to its end or the first digest that differs. afterTick, when given, hears each
    // tick's number as it is played (a progress bar's).
    void PlayOut(std::int32_t lagCount, const std::function<void(std::int64_t tick)>& afterTick = {});

    // Called after every tick with its number and its sound calls (the call log is needed), while
    // the state is as the trace describes it: nothing happens between the cues and Flip.
    using TickHook = std::function<void(std::int64_t tick, const std::vector<SoundCall>& calls)>;
    void AfterEachTick(TickHook hook);

    bool Paused() const { return m_paused; }
    std::int64_t Ticks() const { return m_ticks; }  // ticks that ran (the display was ready)
    bool PlaybackDone() const;
    // The game now being played, for its entry when the program closes while it goes on.
    bool GameInProgress() const { return !m_shipGone; }
    GameEnd GameSoFar() const;
    // Called after the tick in which the ship went, once for each game (as the end sting starts, over
    // the music; a new game fades it out).
    void OnShipGone(std::function<void(const GameEnd&)> handler) { m_onShipGone = std::move(handler); }
    // The first tick whose digest did not match the replayed game's, if any.
    std::optional<std::int64_t> Divergence() const {
        return m_mismatch ? std::optional(m_mismatch->Tick) : std::nullopt;
    }
    const std::optional<DigestMismatch>& Mismatch() const { return m_mismatch; }
    // Why the recording stopped being written (the writer's message), once; the game goes on
    // unrecorded meanwhile.
    std::optional<std::string> TakeRecordingFault() { return std::exchange(m_recordingFault, std::nullopt); }

    static constexpr std::int32_t kLagBeforeFirstTick = 16;  // a 60 Hz frame, for a pause before any tick
    static constexpr std::int64_t kKeysHintTicks = 360;      // the window's keys' line: the first six seconds
    // The keys' line for a new player over the first ticks and while paused; none by default (a
    // headless game shows no one).
    void ShowKeysHintFor(std::int64_t ticks) { m_keysHintTicks = ticks; }

private:
    // The frame as it was held, with text over it in the middle: a smaller second line under the
    // first when given, the keys' line when asked.
    void ShowHeldFrame(std::string_view text, std::string_view second = {}, bool keysHint = false);
    // readyAsked: Idle has asked the display already; else the tick asks, and counts however it answers
    void Tick(std::int32_t lagCount, bool readyAsked);
    enum class PauseCause { Player, Device };  // a key or button; or the window or pad lost
    void TogglePause(PauseCause cause = PauseCause::Player);
    void StartNewGame();
    void NoteShipGone();
    bool MenuKeyPressed(std::uint16_t virtualKey);  // whether the menu took the key
    bool MenuPadPressed(int button);
    bool WatchKeyPressed(std::uint16_t virtualKey);  // whether watching took the key
    bool WatchPadPressed(int button);
    void CarryOut(MenuEvent event);

    TForm1& m_form;
    Recording m_recording;
    Playback m_playback;
    std::optional<ReplayCursor> m_cursor;
    std::optional<std::string> m_recordingFault;
    std::unique_ptr<TraceDigest> m_digest;
    CommandKeys m_keys;
    PadBindings m_pad = DefaultPadBindings();
    bool m_paused = false;
    bool m_pauseOnFocusLoss = true;
    std::int64_t m_keysHintTicks = 0;
    bool m_padGone = false;
    bool m_resumed = false;  // the next tick gets the lag of the last one before the pause
    std::int32_t m_lastLag = kLagBeforeFirstTick;
    std::int64_t m_ticks = 0;
    std::optional<DigestMismatch> m_mismatch;
    TickHook m_afterTick;
    std::string m_pauseKeyName;
    bool m_offerLanguage = false;
    std::string m_divergenceTick;  // its line under the word, made once
    std::int64_t m_gameStart = 0;  // the ticks before the game now played
    bool m_shipGone = false;
    std::function<void(const GameEnd&)> m_onShipGone;
    std::vector<std::uint8_t> m_heldFrame;  // the back buffer as the pause found it
    std::string m_heldHint;                 // the keys' line drawn into it, if any
    int m_speed = 1;                        // ticks per idle pass while a recorded game is watched
    bool m_stepPending = false;             // one tick asked for while paused
    std::function<void()> m_watchBack;
    PauseMenu* m_menu = nullptr;
    std::function<void(MenuEvent)> m_onMenuChange;
};
