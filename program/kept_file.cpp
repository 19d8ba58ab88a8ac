/*
 * Replaces, sets aside and creates the player's files and folders through POSIX calls, turning a
 * failure that stops the work into a KeepError with the path and the system's reason.
 */
#include "program/kept_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "session/printable.hpp"

namespace {

std::string Failure(const std::filesystem::path& path, const char* what, int error) {
    return Printable(path.string()) + ": " + what + ": " + std::strerror(error);
}

// A file descriptor closed on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // Leaves -1 behind, so the destructor cannot close a number the system may have given to
    // another file.
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    // Kept in the target's folder because rename cannot cross file systems; mkstemp fills in the
    // X's in place.
    std::string temporary = path.string() + ".XXXXXX";
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) throw KeepError(Failure(path, "cannot be written", errno));
    const auto fail = [&](const char* what) {
        // Saved first, as unlink may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        throw KeepError(Failure(path, what, error));
    };
    ::fchmod(file.Get(), 0644);  // mkstemp makes it 0600; the player's umask is not ours to narrow
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(file.Get(), contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot be written");
        // A write may take only part: if 4 of 10 bytes went out, the next starts at 4 with 6 left.
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the new name on incomplete data.
    if (::fsync(file.Get()) != 0) fail("cannot be written");
    if (::close(file.Release()) != 0) fail("cannot be written");
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot be replaced");
    // the rename itself is on the disk only once the folder is
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    // A failure here is not thrown, as the new file has already replaced the old one.
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

std::filesystem::path MoveAside(const std::filesystem::path& path) {
    std::filesystem::path aside = path;
    aside += ".bad";
    // An earlier .bad file of the same name is replaced.
    if (::rename(path.c_str(), aside.c_str()) != 0) throw KeepError(Failure(path, "cannot be moved aside", errno));
    return aside;
}

void MakeFolder(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        // For a/b/c this makes a, a/b, then a/b/c. EEXIST also comes back for a plain file, hence
        // the check of the whole path below.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            throw KeepError(Failure(made, "cannot be created", errno));
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw KeepError(Failure(folder, "cannot be created", errno));
    if (!S_ISDIR(info.st_mode)) throw KeepError(Failure(folder, "cannot be created", ENOTDIR));
}
