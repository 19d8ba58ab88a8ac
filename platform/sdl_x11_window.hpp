// What the game's window needs on X beyond SDL: full screen on a bare X server (no window manager
// gives the window the screen's size), and black where no renderer can draw.
#pragma once

struct SDL_Window;

namespace platform {

// Call once the window is shown. Under a window manager (and on any other video driver) the full
// screen request is left to it; on X with none, the window is moved and sized to the display's
// bounds so the letterboxed picture is whole and centred. Returns whether it did so.
bool CoverDisplayWithoutWindowManager(SDL_Window* window);

// Paints the window black now and whenever it is uncovered later; for a window with no renderer
// (none could be made), which otherwise keeps whatever was last shown over it.
void ClearWindowToBlack(SDL_Window* window);

}  // namespace platform
