// DXDraw1 on SDL2: the 800 x 600 RGB565 back buffer shown through one streaming texture in a
// borderless full-screen window, letterboxed to keep 4:3, presented at 60 Hz.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/display.hpp"
#include "platform/sdl_frame_timer.hpp"

struct SDL_Window;

namespace platform {

class SdlDisplay final : public TDXDraw {
public:
    explicit SdlDisplay(SDL_Window* window);  // the window is borrowed and must outlive the display
    ~SdlDisplay() override;

    TextCanvas& Canvas() override;

    // SDL's render-targets-reset and device-reset events: the surfaces count as lost until
    // IsReady restores them.
    void SurfacesLostByDevice(bool deviceReset);

    void ClearWindow();  // a black frame at once, as after the error box

    std::uint64_t Presents() const { return m_presents; }
    std::function<void()> AfterFirstPresent;  // start-up measurement; empty in the game
    std::function<void(const FrameTimes&)> AfterPresent;  // latency measurement; empty in the game

    // The message loop's idle pass begins: what follows up to the present is this frame's work.
    void BeginFrameWork();

protected:
    void DoInitialize() override;
    void DoFinalize() override;
    bool SurfacesLost() override { return m_lost; }
    bool RestoreSurfaces() override;
    void Present() override;

private:
    struct Device;
    SDL_Window* m_window;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<TextCanvas> m_canvas;  // made at its first use and kept while set up
    bool m_lost = false;
    bool m_deviceReset = false;
    std::uint64_t m_presents = 0;
    std::uint64_t m_workStart = 0;
};

}  // namespace platform
