// The display DXDraw1: an 800 x 600 RGB565 back buffer presented once per refresh, and the
// notifications through which the image list and the sprite engine follow its life.
// This base holds everything that does not touch a device; the SDL display and the headless
// twin derive from it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.hpp"

namespace platform {
class TextCanvas;
}

enum class TDXDrawNotifyType {
    SurfaceSizeSet,     // window loaded, a set-up succeeded (before Initialized), or the buffer was resized
    Initializing,       // a set-up begins
    Initialized,        // a set-up succeeded and the back buffer exists
    SurfaceInitialized, // right after Initialized
    Restored,           // end of a set-up, and after lost surfaces came back (cleared to black)
    SurfaceFinalizing,  // release, first
    Finalizing,         // release, after SurfaceFinalizing
    BeingDestroyed,     // the component goes away, after its release
};

class TDXDraw;
using TDXDrawNotifyEvent = std::function<void(TDXDraw& sender, TDXDrawNotifyType type)>;

struct DisplayMode {
    int Width = 0, Height = 0, BitCount = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class TDXDraw {
public:
    TDXDraw();
    virtual ~TDXDraw();
    TDXDraw(const TDXDraw&) = delete;
    TDXDraw& operator=(const TDXDraw&) = delete;

    // Registering again under the same client replaces the handler. A new handler is told
    // SurfaceSizeSet at once and, when the display is set up, Initialized, SurfaceInitialized
    // and Restored. One removed while the display is set up is told SurfaceFinalizing and Finalizing.
    void RegisterNotifyEvent(const void* client, TDXDrawNotifyEvent handler);
    void UnRegisterNotifyEvent(const void* client);

    bool Initialized() const { return m_initialized; }  // set up, with a back buffer
    virtual bool IsReady() = 0;                          // may restore lost surfaces
    virtual void Flip() = 0;                             // present; waits for the next refresh
    TDirectDrawSurface* Surface() { return m_surface.get(); }  // the back buffer, null until set up
    int SurfaceWidth() const;                            // 800 x 600 in the game's mode
    int SurfaceHeight() const;
    virtual platform::TextCanvas& Canvas() = 0;          // writes text on the back buffer

protected:
    void NotifyEventList(TDXDrawNotifyType type);  // handlers in reverse order of registration
    // Derived classes make the back buffer in their set-up and drop it in their release.
    std::unique_ptr<TDirectDrawSurface> m_surface;
    bool m_initialized = false;
    int m_width = 800, m_height = 600;  // the size the buffer has (or will have once set up)

private:
    struct Registration {
        const void* client;
        TDXDrawNotifyEvent handler;
    };
    std::vector<Registration> m_handlers;
};

// The mode choice of the display set-up, over the modes a screen offers (16 bits kept):
// 800 x 600 exactly; else the smallest 4:3 mode at least that large; else the smallest mode at
// least that large; else none.
std::optional<DisplayMode> ChooseDisplayMode(const std::vector<DisplayMode>& modes);
