// The swap itself is the platform's file replacement: it alone knows how a
// file is replaced safely (a temporary beside the target, the attributes
// carried over, a rename), and this only feeds it the prepared file.
#include "shlib/swap_file.h"

#include "platform/file_replace.h"
#include "platform/host_fs.h"
#include "platform/sys_path.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

const int held_signals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};
struct sigaction saved_actions[std::size(held_signals)];
int hold_depth = 0;

// Copies the whole of `from` to `to`, retrying short writes and interruptions.
bool copy_descriptor(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!write_all(to, std::string_view(buf, static_cast<size_t>(n))))
            return false;
    }
}

struct descriptor {
    int fd;
    ~descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

std::string temp_name(const char *prefix) {
    std::string real = sys_path(std::string(prefix ? prefix : "") + "tesvanXXXXXX");
    int fd = mkostemp(real.data(), O_CLOEXEC);
    if (fd < 0)
        return "";
    close(fd);
    return host_path_of(real);
}

void hold_signals() {
    if (hold_depth++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < std::size(held_signals); ++i)
        sigaction(held_signals[i], &ignore, &saved_actions[i]);
}

void release_signals() {
    if (hold_depth == 0 || --hold_depth > 0)
        return;
    for (size_t i = 0; i < std::size(held_signals); ++i)
        sigaction(held_signals[i], &saved_actions[i], nullptr);
}

int swap_file(const char *old_path, const char *new_path) {
    struct stat st;
    if (!old_path || !new_path || host_lstat(old_path, &st) != 0)
        return 0;
    descriptor source{host_open(new_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat source_st;
    if (source.fd < 0 || fstat(source.fd, &source_st) != 0 || !S_ISREG(source_st.st_mode))
        return 0;
    hold_signals();
    int rc = replace_file_with(sys_path(old_path), [&](int fd) { return copy_descriptor(source.fd, fd); });
    if (rc == 0)
        host_unlink(new_path);
    release_signals();
    return rc == 0;
}
