#include "platform/web_libc.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    if (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    struct stat there {};
    if ((flags & RENAME_NOREPLACE) && fstatat(newdirfd, newpath, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(olddirfd, oldpath, newdirfd, newpath);
}

extern "C" int posix_spawn_file_actions_addclosefrom_np(void*, int) { return 0; }

// Emscripten's C library starts with a umask of 0777, so a file made "as fopen would make it" (0666
// less the umask) could not be read again, even by the page. A browser's files have no other users:
// the umask a Linux login has.
__attribute__((constructor)) static void UsualUmask() { umask(022); }
