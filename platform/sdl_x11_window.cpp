// Whether an X window manager runs is read from the screen's standard markers: the ICCCM
// WM_Sn selection owner and the EWMH _NET_SUPPORTING_WM_CHECK window. Black without a renderer is
// the X window's own background, which the server paints on every exposure.
#include "platform/sdl_x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace platform {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool SupportingWmCheck(Display* display, Window root) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
        Success)
        return false;
    const bool present = data != nullptr && type == XA_WINDOW && format == 32 && count == 1;
    if (data) XFree(data);
    return present;  // a stale marker of a window manager that died is rare enough to accept
}

bool WindowManagerRuns(Display* display, int screen) {
    const std::string selection = "WM_S" + std::to_string(screen);
    const Atom wmSelection = XInternAtom(display, selection.c_str(), False);
    if (wmSelection != None && XGetSelectionOwner(display, wmSelection) != None) return true;
    return SupportingWmCheck(display, RootWindow(display, screen));
}
bool X11WindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}
#endif

}  // namespace

bool CoverDisplayWithoutWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = None;
    if (!X11WindowOf(window, display, xwindow)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
    if (WindowManagerRuns(display, XScreenNumberOfScreen(attributes.screen))) return false;

    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return false;
    // SDL already takes the window for full screen at the display's size; only the X window,
    // which a window manager would have moved, is still where it was made
    XMoveResizeWindow(
        display, xwindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, xwindow);
    XFlush(display);
    return true;
#else
    (void)window;
    return false;
#endif
}

void ClearWindowToBlack(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = None;
    if (X11WindowOf(window, display, xwindow)) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, xwindow, &attributes)) return;
        XSetWindowBackground(display, xwindow, BlackPixelOfScreen(attributes.screen));
        XClearWindow(display, xwindow);
        XFlush(display);
        return;
    }
#endif
    // elsewhere the window's own surface, where the driver gives one
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

}  // namespace platform
