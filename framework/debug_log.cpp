// Debug log.  The file sits in a directory the user chooses, so it is opened
// with O_NOFOLLOW and must turn out to be a regular file before anything is
// truncated or written; a log that cannot be opened so is simply not kept.
#include "framework/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

FILE *log_fp = nullptr;
bool log_failed = false;

FILE *open_log(const char *path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *fp = ::fdopen(fd, "w");
    if (!fp)
        ::close(fd);
    return fp;
}

} // namespace

int dbg_open(const char *path) {
    if (!log_fp && path) {
        int saved = errno;
        log_fp = open_log(path);
        errno = saved;
    }
    return log_fp ? 1 : 0;
}

void dbg_printf(const char *format, ...) {
    if (!log_fp && !log_failed) {
        // Callers pass errno texts in their arguments; keep errno as it was.
        dbg_open("debug");
        log_failed = !log_fp;
    }
    if (!log_fp)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(log_fp, format, ap);
    va_end(ap);
    std::fflush(log_fp);
}

void dbg_close() {
    if (log_fp)
        std::fclose(log_fp);
    log_fp = nullptr;
    log_failed = false;
}
