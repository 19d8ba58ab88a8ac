// The error box in the browser: SDL shows it with the page's own alert, which blocks the page until
// it is closed; no process of its own to watch, as on X (sdl_error_box.cpp, which this replaces).
#include "platform/sdl_error_box.hpp"

#include <SDL.h>

#include <cstdio>

namespace platform {

std::string WithFullStop(std::string message) {
    // compared as unsigned bytes, so any letter of a UTF-8 text (first byte 0x80 or above) counts
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message += '.';
    }
    return message;
}

void ShowErrorBox(const std::string& message, SDL_Window* parent) {
    const std::string text = WithFullStop(message);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kApplicationTitle, text.c_str(), parent) != 0)
        std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
}

}  // namespace platform
