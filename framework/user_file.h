// Files the user names for the framework to write: the print-screen file,
// the debug log, the file the multi-line editor saves.  Every one is opened
// with the user's own rights (platform/user_open.h), never through a final
// symbolic link, and only when it is a regular file; a write is done whole
// or the file keeps what it held.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string_view>

enum class user_write {
    done,
    not_opened,  // the user may not write it, or it is no regular file
    not_written, // a write failed; the file holds what it held before
};

// Gives the file `path` the content `content`.  A missing file is made with
// `new_mode` (less the umask).  An existing one is replaced through the
// platform's file-replacement helper when that keeps its mode, owner, group
// and links (one link, a directory the user may write); otherwise its old
// content is copied aside and it is rewritten in place, and put back as it
// was when a write fails.
user_write user_file_replace(const char *path, std::string_view content, mode_t new_mode);

// Appends `content` to `path` (made with `new_mode`, less the umask, when
// missing) whole, or cuts the file back to where it ended.
user_write user_file_append(const char *path, std::string_view content, mode_t new_mode);

// Opens a log the framework keeps for the user (the debug log, the editor's
// trace): a new file of mode 0600, or an emptied one that is already the
// user's own with one link, never anyone else's.  Null when it cannot be.
FILE *user_log_open(const char *path);
