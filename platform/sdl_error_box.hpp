// The error box: a modal message with the error icon, the application's title as caption, and a
// full stop added where the message lacks one; standard error where no box can be shown.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kApplicationTitle = "TALVERINES DM";

// A full stop is added when the last character comes after "." in character order (a letter or a
// digit, for instance); a message ending in ".", "!", ")" or a space is left alone.
std::string WithFullStop(std::string message);

void ShowErrorBox(const std::string& message);

}  // namespace platform
