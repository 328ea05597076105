// Opening a file that a person names (a screen dump, a report, the debug
// log, a file being edited) on that person's behalf.  A program of this
// suite may run with raised ids; the person must not reach through it what
// they could not reach themselves, so such a file is opened with the real
// ids, never through a final symbolic link, and only when it is a regular
// file.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

// Opens `path` with `flags` and `mode` as open(2) does, with the effective
// ids switched to the real ones around the open, O_NOFOLLOW and O_NONBLOCK
// (a FIFO never blocks it); the open file must be regular, and O_TRUNC
// empties it only after that check.  The descriptor (close-on-exec,
// blocking again), or -1 with errno set: ELOOP for a symbolic link, EINVAL
// for anything but a regular file.
int user_open(const char *path, int flags, mode_t mode);

// The same for a file the program keeps for the person (the debug log, a
// trace): it must also be the real user's own, with no other hard link
// (EPERM otherwise), so a file someone else left under that name is never
// written.
int user_open_owned(const char *path, int flags, mode_t mode);
