// What the browser build's C library lacks of Linux's, for the game's own code (the browser build
// puts this header before every source of ours). The browser runs one thread of one program, so
// nothing can come between a look and the act that follows it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
// renameat2 with RENAME_NOREPLACE alone (EINVAL for any other flag): EEXIST when the target is there
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags);

// The browser starts no other process (posix_spawn fails there): there is nothing to close.
int posix_spawn_file_actions_addclosefrom_np(void* actions, int from);

#ifdef __cplusplus
}
#endif
