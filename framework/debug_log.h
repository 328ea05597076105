// The debug log: "debug" in the current directory, written while QVDEBUG is
// set.  Opened with the user's own rights, without following a symbolic
// link, created with mode 0600; an existing file is used only when it is the
// user's own regular file with one link.
#pragma once

// Writes to the log (opening "debug" on first use, emptied then) and flushes.
void dbg_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Opens `path` in place of "debug", when no log is open yet; 1 when the log
// is open afterwards.
int dbg_open(const char *path);
// Closes the log.
void dbg_close();
