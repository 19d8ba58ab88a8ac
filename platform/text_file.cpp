#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
struct Descriptor {
    int Fd;
    ~Descriptor() { close(Fd); }
};
}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path, std::uintmax_t maxBytes) {
    // opened without waiting for a writer, so a FIFO is refused rather than waited on
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw TextFileError(std::strerror(errno));
    }
    const Descriptor file{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) throw TextFileError(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw TextFileError("not a plain file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        throw TextFileError("larger than " + std::to_string(maxBytes) + " bytes");
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {  // it may have grown since fstat: read on, up to one byte past the cap
            if (text.size() > maxBytes) break;
            text.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes + 1, text.size() * 2 + 4096)));
        }
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw TextFileError(std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    if (text.size() > maxBytes) throw TextFileError("larger than " + std::to_string(maxBytes) + " bytes");
    return text;
}

}  // namespace platform
