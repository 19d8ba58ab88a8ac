// Form1, the game's one window, with its seven components in the order they are created. It
// installs the actors' World (image list, wave list, input states, display) while they exist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "actors/world.hpp"
#include "game/keys_hint.hpp"
#include "media/image_list.hpp"
#include "media/input.hpp"
#include "media/wave_list.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/input_devices.hpp"
#include "sprites/dx_sprite_engine.hpp"

// What the form runs on: the real SDL devices in the game, headless twins in tests and the
// simulator. Without a keyboard and joystick or a sound device, the platform's empty and silent
// ones stand in; the functions may be empty where the platform has nothing to do.
struct FormPlatform {
    std::unique_ptr<TDXDraw> Display;
    std::unique_ptr<platform::InputDevices> Input = platform::MakeEmptyInput();
    std::unique_ptr<platform::Audio> Audio = platform::MakeSilentAudio();
    std::function<void()> Terminate;   // queue the quit request (Escape); the loop ends when it reaches it
    std::function<void()> StartTimer;  // the frame timer's first clock reading, while the window loads
    std::function<void()> HideCursor;  // no mouse pointer over the display
    // The catalogue's sounds by wave, and the end sting, for the sound device: none in a program that
    // carries no sounds (the simulator, the verifier), whose wave list then plays nothing.
    std::span<const std::span<const std::uint8_t>> Waves;
    std::span<const std::uint8_t> EndSting;
};

class TForm1;
extern TForm1* Form1;  // the one window; set while it exists, never left behind by a failed start-up

class TForm1 {
public:
    // Creates and loads the components (sound and input open, image list and sprite engine
    // register with the display, the frame timer starts), then sets Form1 and runs FormCreate.
    explicit TForm1(FormPlatform platform);
    // Releases the display first, then the rest; the sprite engine frees every sprite.
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void FormCreate();
    void FormKeyDown(std::uint16_t key, std::uint32_t shift);  // Escape (27) asks to quit
    void DXTimer1Timer(std::int32_t lagCount);                 // the frame tick
    // The frame tick once the display is ready (IsReady, which restores lost surfaces, has said
    // so): the session asks first, because a tick the display is not ready for is not counted.
    void ReadyTick(std::int32_t lagCount);

    // Once the ship is gone, the player may start again: every sprite is freed, the game state
    // takes its starting values and FormCreate's sprites are made anew. The music plays on and
    // the random source goes on from where it is.
    bool ShipGone() const;
    void NewGame();
    void PauseSound(bool paused);  // music and cues hold where they are while the player pauses
    std::span<const std::uint8_t> EndSting() const { return m_platform.EndSting; }  // empty: none

    // The keys' line for a new player, drawn with the HUD while set; the session sets it for the
    // first seconds. Not part of the game's state: it changes the picture only.
    bool ShowKeysHint = false;
    std::string KeysHint = KeysHintText("P");  // with the player's pause key, in the language chosen

    // While false, a tick draws its frame but does not show it: a replay played fast shows the
    // last of the ticks of each frame. Not part of the game's state.
    bool ShowFrames = true;

    // Drawn over the finished frame just before it is shown (the hall of fame once the ship is
    // gone); empty in the simulator and the tests, so their frames are the game's alone.
    std::function<void()> OverFrame;

private:
    // Clears Form1 when the form goes, also when its constructor throws after setting it.
    class Form1Registration {
    public:
        void Set(TForm1* form) { Form1 = m_form = form; }
        ~Form1Registration() {
            if (m_form && Form1 == m_form) Form1 = nullptr;
        }

    private:
        TForm1* m_form = nullptr;
    };

    // The tick's stages, in the order DXTimer1Timer runs them; the benchmarks and tests call them
    // one by one through TickStages.
    void MovePass(std::int32_t lagCount);  // input sampled, every actor stepped, the dying freed
    void Paint();                          // back buffer cleared, sprites drawn
    void AdvanceCounters();                // frame parity, arrival timer
    void RollArrivals();                   // maybe a power-up, maybe an enemy
    void DrawHeadsUp();                    // after the sprites, so none covers it
    void StopSoundCues();
    void Present();
    friend struct TickStages;

    void CreateStartSprites();  // the ship and the two skies, ArrivalTimer as at start-up

    Form1Registration m_registration;  // first, so it is cleared last
    FormPlatform m_platform;

public:
    TDXDraw& DXDraw1;
    platform::Audio& DXSound1;
    TDXImageList DXImageList1;
    TDXInput DXInput1;
    TDXSpriteEngine DXSpriteEngine1;
    TDXWaveList DXWaveList1;

private:
    std::vector<const SpriteImage*> m_images;  // DXImageList1's items, as the actors see them
    InstalledWorld m_world;                    // last, so it goes before the components
};
