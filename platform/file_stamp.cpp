/*
 * Takes a file's identity, size and times from one stat call and compares them field by field, the
 * times to the nanosecond.
 */
#include "platform/file_stamp.h"

bool file_stamp::operator==(const file_stamp &o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

std::optional<file_stamp> file_stamp_of(const std::string &real_path) {
    struct stat st {};
    // stat follows a symbolic link, so the stamp is its target's.
    if (stat(real_path.c_str(), &st) != 0)
        return std::nullopt;
    return file_stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}
