// Form1, the game's one window, with its seven components in the order they are created. The
// actors reach the image list, the wave list, the input states and the display through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "media/image_list.hpp"
#include "media/input.hpp"
#include "media/wave_list.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/input_devices.hpp"
#include "sprites/dx_sprite_engine.hpp"

// What the form runs on: the real SDL devices in the game, headless twins in tests and the
// simulator. Input and Audio may be null (no device: nothing held, silent); the functions may be
// empty where the platform has nothing to do.
struct FormPlatform {
    std::unique_ptr<TDXDraw> Display;
    std::unique_ptr<platform::InputDevices> Input;
    std::unique_ptr<platform::Audio> Audio;
    std::function<void()> Terminate;   // queue the quit request (Escape); the loop ends when it reaches it
    std::function<void()> StartTimer;  // the frame timer's first clock reading, while the window loads
    std::function<void()> HideCursor;  // no mouse pointer over the display
};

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

    bool QuitRequested() const { return m_quitRequested; }

private:
    FormPlatform m_platform;
    bool m_quitRequested = false;

public:
    TDXDraw& DXDraw1;
    TDXImageList DXImageList1;
    TDXInput DXInput1;
    TDXSpriteEngine DXSpriteEngine1;
    TDXWaveList DXWaveList1;
};

extern TForm1* Form1;  // the one window; set while it exists
