// Opening a file the user named: O_NOFOLLOW, then a check that the open file
// is a regular one, and only then truncation.  O_NONBLOCK keeps the open of a
// FIFO from waiting for a reader; it is dropped again before any write.
#include "framework/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *user_file_open(const char *path, bool append, mode_t mode) {
    if (!path || !*path)
        return nullptr;
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
    int fd = ::open(path, flags, mode);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    FILE *fp = ::fdopen(fd, append ? "a" : "w");
    if (!fp)
        ::close(fd);
    return fp;
}
