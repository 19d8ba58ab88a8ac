// The error box on SDL's simple message box.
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

void ShowErrorBox(const std::string& message) {
    const std::string text = WithFullStop(message);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kApplicationTitle, text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
    }
}

}  // namespace platform
