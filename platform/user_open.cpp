// The real ids are taken for the open alone: the switch is undone before
// anything else runs, so the rest of the program keeps the ids it was given.
// When the ids cannot be switched the file is not opened at all; when they
// cannot be switched back, the open is undone and the program goes on with
// the lower ids, which can only refuse more.
#include "platform/user_open.h"

#include "platform/regular_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int fail_with(int fd, int err) {
    if (fd >= 0)
        close(fd);
    errno = err;
    return -1;
}

int open_with_real_ids(const char *path, int flags, mode_t mode) {
    uid_t euid = geteuid(), ruid = getuid();
    gid_t egid = getegid(), rgid = getgid();
    if (egid != rgid && setegid(rgid) != 0)
        return -1;
    if (euid != ruid && seteuid(ruid) != 0) {
        int saved = errno;
        if (egid != rgid && setegid(egid) != 0)
            return fail_with(-1, EPERM);
        return fail_with(-1, saved);
    }
    int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    int saved = errno;
    if ((euid != ruid && seteuid(euid) != 0) || (egid != rgid && setegid(egid) != 0))
        return fail_with(fd, EPERM);
    errno = saved;
    return fd;
}

int open_checked(const char *path, int flags, mode_t mode, bool owned) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    int fd = open_with_real_ids(path, flags & ~O_TRUNC, mode);
    if (fd < 0)
        return -1;
    if (!settle_regular(fd, false))
        return fail_with(fd, errno);
    if (owned) {
        struct stat st;
        if (fstat(fd, &st) != 0)
            return fail_with(fd, errno);
        if (st.st_uid != getuid() || st.st_nlink != 1)
            return fail_with(fd, EPERM);
    }
    if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0)
        return fail_with(fd, errno);
    return fd;
}

} // namespace

int user_open(const char *path, int flags, mode_t mode) {
    return open_checked(path, flags, mode, false);
}

int user_open_owned(const char *path, int flags, mode_t mode) {
    return open_checked(path, flags, mode, true);
}
