/*
 * Places the game window on its display and lists the sizes it can be given. The two functions
 * that take plain boxes do the arithmetic; those that take a window ask SDL for the display's area
 * and the frame's borders and hand them on. Sizes and positions are those of the area inside the
 * frame, so the borders come off the usable space first.
 */
#include "platform/sdl_window_fit.hpp"

#include <SDL.h>

#include <algorithm>

namespace platform {

// Keeps the asked size if it fits, otherwise shrinks it in proportion; width and height must be
// positive. With 1024x600 usable, a top edge of 30 and the others 8, the room is 1008x562, so
// 800x600 becomes 749x562 at (137, 30).
ScreenBox FitWindow(const ScreenBox& usable, const FrameEdges& frame, int width, int height) {
    const int roomWidth = std::max(1, usable.Width - frame.Left - frame.Right);
    const int roomHeight = std::max(1, usable.Height - frame.Top - frame.Bottom);
    ScreenBox box{0, 0, width, height};
    // the smaller of the two scales, in whole pixels, rounded down so the window never spills
    if (roomWidth < width || roomHeight < height) {
        // Compares roomWidth / width with roomHeight / height by cross-multiplying, which avoids
        // fractions; long long keeps the products from overflowing.
        if (static_cast<long long>(roomWidth) * height <= static_cast<long long>(roomHeight) * width) {
            box.Width = roomWidth;
            box.Height = std::max(1, static_cast<int>(static_cast<long long>(roomWidth) * height / width));
        } else {
            box.Height = roomHeight;
            box.Width = std::max(1, static_cast<int>(static_cast<long long>(roomHeight) * width / height));
        }
    }
    box.X = usable.X + frame.Left + (roomWidth - box.Width) / 2;
    box.Y = usable.Y + frame.Top + (roomHeight - box.Height) / 2;
    return box;
}

std::vector<WindowSize> WindowSizePresets(const ScreenBox& usable, const FrameEdges& frame) {
    constexpr int kWidth = 800, kHeight = 600;
    const int roomWidth = usable.Width - frame.Left - frame.Right;
    const int roomHeight = usable.Height - frame.Top - frame.Bottom;
    std::vector<WindowSize> sizes{{kWidth / 2, kHeight / 2}, {kWidth, kHeight}};
    // The half and single sizes are listed even where they do not fit; only larger multiples are
    // tested. A room of 2560x1400 adds 1600x1200 and stops at 2400x1800.
    for (int times = 2; kWidth * times <= roomWidth && kHeight * times <= roomHeight; ++times)
        sizes.push_back({kWidth * times, kHeight * times});
    return sizes;
}

std::vector<WindowSize> WindowSizePresets(SDL_Window* window) {
    // SDL gives a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect area{};
    // The full bounds are asked for only when the usable ones fail, and the fallback is taken only
    // when both do.
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0)
        return WindowSizePresets(ScreenBox{0, 0, 800, 600}, FrameEdges{});
    FrameEdges frame;
    if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0) frame = {};
    return WindowSizePresets(ScreenBox{area.x, area.y, area.w, area.h}, frame);
}

ScreenBox FitWindowToScreen(SDL_Window* window, int width, int height) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0)
        return {0, 0, width, height};  // nothing known of the screen: as asked
    FrameEdges frame;
    if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0) frame = {};
    const ScreenBox box = FitWindow({area.x, area.y, area.w, area.h}, frame, width, height);
    SDL_SetWindowSize(window, box.Width, box.Height);
    SDL_SetWindowPosition(window, box.X, box.Y);
    return box;
}

bool FitWindowOnceFramed(SDL_Window* window, int width, int height) {
    FrameEdges frame;
    if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0) return false;
    // Borders that are all zero count as no frame yet, so nothing is moved and the caller can try
    // again; a window without borders gets false each time.
    if (frame.Top + frame.Left + frame.Bottom + frame.Right == 0) return false;
    FitWindowToScreen(window, width, height);
    return true;
}

}  // namespace platform
