// The SDL display: renderer and texture made at the set-up, one upload and one copy per frame,
// and presents paced by the game itself, since a reported refresh rate or vsync flag can't be trusted.
#include "platform/sdl_display.hpp"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/sdl_frame_timer.hpp"
#include "platform/sdl_text_canvas.hpp"

namespace platform {

struct SdlDisplay::Device {
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    std::unique_ptr<SDL_Renderer, RendererDeleter> Renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> Texture;  // the screen surface
    FrameSchedule Schedule{SDL_GetPerformanceFrequency()};
};

namespace {

void LogSdlReason(const char* what) { std::fprintf(stderr, "talverines: %s: %s\n", what, SDL_GetError()); }

// What the screen can give: the scaled window always offers 800 x 600 at 16 bits; the screen's
// own 16-bit modes are offered too, as a real mode switch would see them.
std::vector<DisplayMode> OfferedModes(SDL_Window* window) {
    std::vector<DisplayMode> modes{{800, 600, 16}};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int count = display >= 0 ? SDL_GetNumDisplayModes(display) : 0;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) {
            modes.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format))});
        }
    }
    return modes;
}

}  // namespace

SdlDisplay::SdlDisplay(SDL_Window* window) : m_window(window) {}

SdlDisplay::~SdlDisplay() { Finalize(); }

void SdlDisplay::DoInitialize() {
    const std::optional<DisplayMode> mode = ChooseDisplayMode(OfferedModes(m_window));
    if (!mode) throw EDirectDrawError(DisplayModeErrorText());

    auto device = std::make_unique<Device>();
    // SDL picks the renderer (hardware where there is some) and honours SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION; vsync is asked for against tearing, the pacing is ours.
    device->Renderer.reset(SDL_CreateRenderer(m_window, -1, SDL_RENDERER_PRESENTVSYNC));
    if (!device->Renderer) {
        LogSdlReason("no renderer");
        throw EDirectDrawError("DirectDraw cannot be initialized");
    }
    // letterboxed: the picture keeps 4:3 on any screen, black bars where the aspect differs
    if (SDL_RenderSetLogicalSize(device->Renderer.get(), mode->Width, mode->Height) != 0) {
        LogSdlReason("no logical size");
        throw EDirectDrawError(DisplayModeErrorText());
    }
    device->Texture.reset(SDL_CreateTexture(
        device->Renderer.get(), SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, mode->Width, mode->Height));
    if (!device->Texture) {
        LogSdlReason("no streaming texture");
        throw EDirectDrawError("Primary Surface cannot be made");
    }
    try {
        m_surface = std::make_unique<TDirectDrawSurface>(mode->Width, mode->Height, 16);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talverines: no back buffer: %s\n", e.what());
        throw EDirectDrawError("Surface cannot be made");
    }
    m_device = std::move(device);
    m_integerScale = -1;
    m_lost = false;
    m_deviceReset = false;
}

void SdlDisplay::DoFinalize() {
    m_canvas.reset();  // it points into the back buffer
    m_device.reset();
}

TextCanvas& SdlDisplay::Canvas() {
    if (!m_surface) throw std::runtime_error("DXDraw1: the text canvas needs a display that is set up");
    if (!m_canvas) m_canvas = MakeTtfCanvas(*m_surface);
    return *m_canvas;
}

void SdlDisplay::SurfacesLostByDevice(bool deviceReset) {
    if (!m_device) return;
    m_lost = true;
    m_deviceReset = m_deviceReset || deviceReset;
}

bool SdlDisplay::RestoreSurfaces() {
    if (!m_device) return false;
    if (m_deviceReset) {
        // the old renderer's texture is gone with its device: make both anew. The old renderer
        // goes first: SDL gives a window no second one while the first is attached.
        m_device->Texture.reset();
        m_device->Renderer.reset();
        m_device->Renderer.reset(SDL_CreateRenderer(m_window, -1, SDL_RENDERER_PRESENTVSYNC));
        if (!m_device->Renderer) {
            LogSdlReason("no renderer after the device reset");
            return false;
        }
        if (SDL_RenderSetLogicalSize(m_device->Renderer.get(), m_surface->Width(), m_surface->Height()) != 0)
            return false;
        m_device->Texture.reset(SDL_CreateTexture(m_device->Renderer.get(),
                                                  SDL_PIXELFORMAT_RGB565,
                                                  SDL_TEXTUREACCESS_STREAMING,
                                                  m_surface->Width(),
                                                  m_surface->Height()));
        if (!m_device->Texture) return false;
        m_integerScale = -1;
    }
    m_lost = false;
    m_deviceReset = false;
    return true;
}

void SdlDisplay::ClearWindow() {
    if (!m_device) return;
    SDL_Renderer* renderer = m_device->Renderer.get();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

void SdlDisplay::WaitForFrameWork() {
    m_workDue = 0;
    if (m_device && !m_lost) {
        if (const std::optional<std::uint64_t> due = m_device->Schedule.WorkDue()) {
            m_workDue = *due;
            WaitUntil(m_workDue);
        }
    }
    m_workStart = SDL_GetPerformanceCounter();
}

bool SdlDisplay::WindowVisible() const {
    return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlDisplay::ApplyScaling() {
    SDL_Renderer* renderer = m_device->Renderer.get();
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
    const int wanted = m_sharp && width >= m_surface->Width() && height >= m_surface->Height() ? 1 : 0;
    if (wanted == m_integerScale) return;
    if (SDL_RenderSetIntegerScale(renderer, wanted ? SDL_TRUE : SDL_FALSE) == 0) m_integerScale = wanted;
}

void SdlDisplay::Present() {
    if (!m_device) return;
    // a present the loop's wait did not come before (a second one in a pass) waits for itself
    if (m_workStart == 0) WaitForFrameWork();
    SDL_Renderer* renderer = m_device->Renderer.get();
    SDL_Texture* texture = m_device->Texture.get();
    // Hidden or minimised, nobody sees the frame: the ticks go on at 60 Hz without its cost.
    const bool visible = WindowVisible();
    if (visible) ApplyScaling();
    if (visible && (SDL_UpdateTexture(texture, nullptr, m_surface->Bits(), m_surface->Pitch()) != 0 ||
                    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0 ||
                    SDL_RenderCopy(renderer, texture, nullptr, nullptr) != 0)) {
        throw std::runtime_error(std::string("DXDraw1: cannot present the frame: ") + SDL_GetError());
    }
    // The one wait of the frame came before its work: the present follows the upload at once.
    FrameTimes times;
    times.WorkDue = m_workDue;
    times.WorkStart = m_workStart;
    times.Ready = SDL_GetPerformanceCounter();
    times.Deadline = m_device->Schedule.Pacer.UpcomingDeadline().value_or(times.Ready);
    times.PresentStart = times.Ready;
    if (visible) PresentRendered(renderer);
    times.PresentEnd = visible ? SDL_GetPerformanceCounter() : times.Ready;
    m_device->Schedule.Presented(m_workDue, m_workStart, times.PresentEnd);
    m_workStart = 0;
    ++m_frames;
    if (!visible) return;
    if (AfterPresent) AfterPresent(times);
    if (++m_presents == 1 && AfterFirstPresent) AfterFirstPresent();
}

}  // namespace platform
