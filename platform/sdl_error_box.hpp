// The error box: a modal message with the error icon, the application's title as caption, and a
// full stop added where the message lacks one; standard error where no box can be shown.
#pragma once

#include <cstddef>
#include <string>

struct SDL_Window;

namespace platform {

inline constexpr const char* kApplicationTitle = "TALVERINES DM";

// A full stop is added when the last character comes after "." in character order (a letter or a
// digit, for instance); a message ending in ".", "!", ")" or a space is left alone.
std::string WithFullStop(std::string message);

// SDL's box is as wide as the message's longest line: the message broken into lines of at most
// kBoxLineCharacters characters (at spaces where it has them, a word longer than a line cut
// within it; UTF-8 characters kept whole), so the box fits a 640-pixel screen.
inline constexpr std::size_t kBoxLineCharacters = 60;
std::string BrokenIntoLines(const std::string& message, std::size_t most = kBoxLineCharacters);

// Shows the box over `parent` (the game's window, null before there is one) and waits until it is
// closed: by its button, by Return or Escape, or by a quit request (SIGTERM, SIGINT, the window
// manager's close). A quit request closes the box at once and stays queued for the message loop.
void ShowErrorBox(const std::string& message, SDL_Window* parent = nullptr);

}  // namespace platform
