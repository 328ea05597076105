// Putting a rebuilt system file in place of the old one: the new contents are
// written beside it under a temporary name and swapped in whole, with the
// terminal's interrupt signals held off, so neither a reader nor an
// interrupt ever meets half a file.  Paths are host paths.
#pragma once

#include <string>

// A new empty file "<prefix>tesvanXXXXXX", created exclusively with mode
// 0600 under a name no other file has; `prefix` is a directory ending with
// '/' (such as "/etc/").  Returns its host path, or "" when it cannot be made.
std::string temp_name(const char *prefix);

// SIGINT, SIGHUP, SIGQUIT and SIGTERM ignored until the matching release,
// which puts back what they did before.  Holds nest: only the outermost
// release puts the handlers back, so a writer that holds the signals around
// a whole rewrite can still call swap_file.
void hold_signals();
void release_signals();

// Replaces the file `old_path` with the contents of `new_path`: 1 when done,
// the new file then gone; 0 when the old file is missing, is a symbolic link
// or not a regular file, or cannot be replaced with its whole mode, owner and
// group kept, the old file then as it was and the new one still there.
int swap_file(const char *old_path, const char *new_path);
