// The window on a screen smaller than it: its size is kept within the screen's usable area (less
// the window manager's frame), scaled at the picture's 4:3, and it is placed wholly on that area.
#pragma once

#include <vector>

struct SDL_Window;

namespace platform {

struct ScreenBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};
struct FrameEdges {  // the frame a window manager puts around the window, in pixels
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// The window's inner box: at most width x height, smaller at the same shape when the usable area
// less the frame is smaller, centred in it.
ScreenBox FitWindow(const ScreenBox& usable, const FrameEdges& frame, int width, int height);

// The window sizes a player may pick: 800 x 600, its half and its whole multiples, those that fit
// in the usable area less the frame, smallest first (800 x 600 always, as the window fits itself).
struct WindowSize {
    int Width = 0, Height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
std::vector<WindowSize> WindowSizePresets(const ScreenBox& usable, const FrameEdges& frame);
// The same on the display the window is on, its frame counted when it has one.
std::vector<WindowSize> WindowSizePresets(SDL_Window* window);

// Sizes and places the window so, on the display it is on; returns the box it asked for.
ScreenBox FitWindowToScreen(SDL_Window* window, int width, int height);

// A window manager frames the window some time after it is shown: once it has a frame, fits the
// window again with the frame counted and returns true; false while it has none (without a
// window manager it never gets one, and the first fit stands).
bool FitWindowOnceFramed(SDL_Window* window, int width, int height);

}  // namespace platform
