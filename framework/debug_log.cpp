// Debug log.  The file sits in a directory the user chooses, which others
// may share, so it is kept only as a file of the user's own (new, or theirs
// with one link, never through a symbolic link); a log that cannot be opened
// so is simply not kept.
#include "framework/debug_log.h"

#include "framework/user_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

FILE *log_fp = nullptr;
bool log_failed = false;

} // namespace

int dbg_open(const char *path) {
    if (!log_fp && path) {
        int saved = errno;
        log_fp = user_log_open(path);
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
