// Files the user names for the framework to write (the print-screen file,
// the debug log).  Such a name may point anywhere, so the file is opened
// without following a final symbolic link and must be a regular file before
// anything is truncated or written.
#pragma once

#include <sys/types.h>

#include <cstdio>

// Opens `path` for writing: appended to, or emptied first; a new file gets
// `mode` (less the umask).  Null when the name is empty, is a symbolic link,
// names anything but a regular file (a FIFO does not block the open) or
// cannot be opened.
FILE *user_file_open(const char *path, bool append, mode_t mode);
