// Text from the command line or a script, made safe to show in a message: a terminal must not act
// on control bytes from a file, and a NUL or an invisible byte must not hide what was wrong.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Printable ASCII stays as it is; a backslash and every other byte become \\ and \xNN.
std::string Printable(std::string_view text);

}  // namespace sim
