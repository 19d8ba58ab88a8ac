// The display DXDraw1: an 800 x 600 RGB565 back buffer presented once per refresh, and the
// notifications through which the image list and the sprite engine follow its life.
// This base holds everything that does not touch a device; the SDL display and the headless
// twin derive from it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/surface.hpp"

namespace platform {
class TextCanvas;

// Full screen (the default) or an 800 x 600 window with a title bar that can be resized; Alt+Enter
// and F11 switch between the two while the game runs. Both show the picture letterboxed at 4:3.
enum class ScreenMode { FullScreen, Window };
}  // namespace platform

enum class TDXDrawNotifyType {
    SurfaceSizeSet,      // window loaded, a set-up succeeded (before Initialized), or the buffer was resized
    Initializing,        // a set-up begins
    Initialized,         // a set-up succeeded and the back buffer exists
    SurfaceInitialized,  // right after Initialized
    Restored,            // end of a set-up, and after lost surfaces came back (cleared to black)
    SurfaceFinalizing,   // release, first
    Finalizing,          // release, after SurfaceFinalizing
    BeingDestroyed,      // the component goes away, after its release
};

class TDXDraw;
using TDXDrawNotifyEvent = std::function<void(TDXDraw& sender, TDXDrawNotifyType type)>;

struct DisplayMode {
    int Width = 0, Height = 0, BitCount = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// A display set-up that failed; the message is the one the error box shows.
class EDirectDrawError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDXDraw {
public:
    TDXDraw();
    virtual ~TDXDraw();  // derived classes release first; handlers still registered hear BeingDestroyed
    TDXDraw(const TDXDraw&) = delete;
    TDXDraw& operator=(const TDXDraw&) = delete;

    // Registering again under the same client replaces the handler in its place. A new handler is
    // told SurfaceSizeSet at once and, when the display is set up, Initialized, SurfaceInitialized
    // and Restored. One removed while the display is set up is told SurfaceFinalizing and Finalizing.
    void RegisterNotifyEvent(const void* client, TDXDrawNotifyEvent handler);
    void UnRegisterNotifyEvent(const void* client);

    // The set-up, once, when the window is first shown: Initializing, then the device work, then
    // SurfaceSizeSet, Initialized, SurfaceInitialized, Restored. A failure leaves the display
    // released and throws EDirectDrawError; a failed set-up is not tried again.
    void Initialize();
    // The release: SurfaceFinalizing, Finalizing, then the surfaces and the device go.
    void Finalize();

    bool Initialized() const { return m_initialized; }  // set up, with a back buffer
    // True when the back buffer may be drawn on and presented; restores lost surfaces (they come
    // back black and the handlers are told Restored).
    virtual bool IsReady();
    virtual void Flip();                                       // present; waits for the next refresh
    TDirectDrawSurface* Surface() { return m_surface.get(); }  // the back buffer, null until set up
    int SurfaceWidth() const;                                  // 800 x 600 in the game's mode
    int SurfaceHeight() const;
    virtual platform::TextCanvas& Canvas() = 0;  // writes text on the back buffer

protected:
    void NotifyEventList(TDXDrawNotifyType type);  // handlers in reverse order of registration

    // Device work of the derived displays. DoInitialize makes m_surface (black) and everything
    // needed to present it, or throws EDirectDrawError; DoFinalize drops whatever exists.
    virtual void DoInitialize() = 0;
    virtual void DoFinalize() = 0;
    virtual bool SurfacesLost() { return false; }
    virtual bool RestoreSurfaces() { return true; }  // whether both surfaces are usable again
    virtual void Present() {}                        // the back buffer to the screen, paced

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
    bool m_busy = false;  // inside a set-up, a release or a restore
    bool m_setUpTried = false;
};

// The mode choice of the display set-up, over the modes a screen offers (16 bits kept):
// 800 x 600 exactly; else the smallest 4:3 mode at least that large; else the smallest mode at
// least that large; else none.
std::optional<DisplayMode> ChooseDisplayMode(const std::vector<DisplayMode>& modes);

// "Display mode cannot be changed (800x600 16bit)": the set-up's message when no mode fits.
std::string DisplayModeErrorText();
