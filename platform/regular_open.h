// Opening a file by name for the framework's own use (definition files, the
// message strings, the colour scheme, the file being edited): whatever the
// name turns out to be, a FIFO or a device never blocks the open and is
// never used.  Only a regular file comes back.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdio>

// Opens `path` (relative to the directory `dir_fd` when it is not absolute)
// with `flags` and `mode` as open(2) does, but without blocking and without
// truncating before the check; the descriptor (close-on-exec, blocking
// again) when the open file is a regular one, else -1 with errno set
// (EINVAL for anything but a regular file).
int open_regular(const char *path, int flags, mode_t mode = 0, int dir_fd = AT_FDCWD);

// The same, for reading, as a stream: `mode` is "r" or "rb".
std::FILE *fopen_regular(const char *path, const char *mode);

// The check open_regular makes on a descriptor it opened with O_NONBLOCK:
// a regular file, emptied when `truncate` asks, blocking again.  false
// (errno set) otherwise; the descriptor stays open either way.
bool settle_regular(int fd, bool truncate);
