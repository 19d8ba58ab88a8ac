// The small text files a player keeps beside the game (settings, pad layouts), read whole without
// ever waiting: a FIFO, a device or a folder in their place is refused at once, not read.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// Why a file could not be read, without its name ("not a plain file", "larger than 65536 bytes",
// the system's reason); the caller names the file, escaped as its messages are.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes; nullopt when nothing is there (no file, or a link to none). Throws
// TextFileError for anything that is not a plain file, one larger than maxBytes, or one that
// cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, std::uintmax_t maxBytes);

}  // namespace platform
