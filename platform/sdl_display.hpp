// DXDraw1 on SDL2: the 800 x 600 RGB565 back buffer shown through one streaming texture in the
// full-screen window (or the resizable one), letterboxed to keep 4:3, presented at 60 Hz.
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

    // Sharp scaling: the picture at the largest whole multiple that fits, the rest black, so every
    // pixel of the back buffer is a square of equal screen pixels; off, it fills the most it can
    // at 4:3. A window smaller than the picture shows it at 4:3 either way.
    void SetSharpScaling(bool on) { m_sharp = on; }
    bool SharpScaling() const { return m_sharp; }

    std::uint64_t Presents() const { return m_presents; }  // frames shown on the screen
    std::uint64_t Frames() const { return m_frames; }      // frames paced, shown or not (hidden window)
    std::function<void()> AfterFirstPresent;               // start-up measurement; empty in the game
    std::function<void(const FrameTimes&)> AfterPresent;   // latency measurement; empty in the game

    // The start of the message loop's idle pass, and the frame's one wait. Sleeps until the next
    // frame's work has to begin (its deadline less the lead), so that the messages and the input
    // are taken as late as the frame allows; the present then follows the work without waiting.
    // Returns at once when no frame is paced yet or the display is not set up.
    void WaitForFrameWork();

protected:
    void DoInitialize() override;
    void DoFinalize() override;
    bool SurfacesLost() override { return m_lost; }
    bool RestoreSurfaces() override;
    void Present() override;

private:
    bool WindowVisible() const;  // neither hidden (unmapped) nor minimised
    void ApplyScaling();         // the renderer's whole-multiple switch, as the window's size allows

    struct Device;
    SDL_Window* m_window;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<TextCanvas> m_canvas;  // made at its first use and kept while set up
    bool m_lost = false;
    bool m_sharp = false;
    int m_integerScale = -1;  // as the renderer has it: -1 unknown (a new renderer), 0 off, 1 on
    bool m_deviceReset = false;
    std::uint64_t m_presents = 0;
    std::uint64_t m_frames = 0;
    std::uint64_t m_workDue = 0;    // when this pass's work was due; 0 when it was not waited for
    std::uint64_t m_workStart = 0;  // when this pass's work began; 0 once a frame has used it
};

}  // namespace platform
