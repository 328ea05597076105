// What tells a reader that a file changed since it last read it: the inode,
// the size and the change and modification times.  A file replaced by
// rename has a new inode; one edited in place a new size or time.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

struct file_stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    bool operator==(const file_stamp &other) const;
};

// The stamp of the real path, or nullopt when it cannot be stat'ed.
std::optional<file_stamp> file_stamp_of(const std::string &real_path);
