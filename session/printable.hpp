// Text from outside the program (an argument, a file name, a word read from a file), made safe to
// show in a message: a terminal must not act on control bytes, a NUL or an invisible byte must not
// hide what was wrong, and a runaway value must not flood the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kShownCharacters = 120;

// Printable ASCII and well-formed UTF-8 printable characters stay as they are; a backslash becomes
// \\, and controls (C0, DEL, C1), the characters that turn text around or break lines unseen, and
// every byte that is not well-formed UTF-8 become \xNN, byte by byte. After `most` characters the
// rest is cut and "..." stands for it.
std::string Printable(std::string_view text, std::size_t most = kShownCharacters);

// A word or a value from outside inside a message: 'text', Printable and cut after 40 characters,
// so that a runaway one keeps its message to one line.
std::string Quoted(std::string_view text);
