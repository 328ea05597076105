// The one way this suite rewrites a file it keeps: the new content goes to
// a temporary file beside the old one and is renamed over it, so a reader,
// a crash or a full disk never sees half a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

struct ReplaceOptions {
    mode_t new_file_mode = 0644;        // mode given to a file that does not exist yet
    std::string backup_path;            // when set, the old file is kept there (a hard link)
    bool refuse_multiple_links = false; // EMLINK when the target has other hard links
};

// Replaces the regular file at `path` (a real path: host paths are re-rooted
// by the caller) with what `write_body` writes to the descriptor it is given.
// `write_body` returns false, with errno set, on any failure.  The old file's
// whole mode (set-id and sticky bits too), owner and group carry over; when
// they cannot (EPERM), nothing is replaced.  A symbolic link is refused with
// ELOOP and a file that is not regular with EINVAL.  Returns 0, or an errno
// value with the target untouched and the temporary file removed.
int replace_file_with(const std::string &path, const std::function<bool(int fd)> &write_body,
                      const ReplaceOptions &options = {});

// The same with the whole new content in memory.
int replace_file_contents(const std::string &path, std::string_view content,
                          const ReplaceOptions &options = {});

// Puts the finished, synced file `tmp` (in the directory of `path`) in
// place of `path`: when `backup` is given, the old file is first kept there
// as a hard link (a missing old file is no error), then `tmp` is renamed
// over `path` and the directory synced.  Returns 0, or an errno value with
// `path` untouched.
int move_into_place(const std::string &tmp, const std::string &path, const std::string &backup);

// Writes all of `data` to `fd`, retrying short writes and interruptions.
// False with errno set when any of it could not be written.
bool write_all(int fd, std::string_view data);
