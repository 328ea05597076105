// O_NONBLOCK makes the open of a FIFO return at once instead of waiting for
// the other end; the type is then checked on the open descriptor itself, so
// nothing can be swapped in between.  O_TRUNC waits until the check passed.
#include "platform/regular_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool settle_regular(int fd, bool truncate) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (truncate && ftruncate(fd, 0) != 0)
        return false;
    int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

int open_regular(const char *path, int flags, mode_t mode, int dir_fd) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    int fd = openat(dir_fd, path, (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (!settle_regular(fd, (flags & O_TRUNC) != 0)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::FILE *fopen_regular(const char *path, const char *mode) {
    if (!mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_regular(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    std::FILE *fp = fdopen(fd, "r");
    if (!fp) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return fp;
}
