// A process descriptor names one process for as long as it is held, and
// becomes readable when that process ends: the grace time ends early, and
// the second signal can only reach the process the first one did.
#include "platform/process_stop.h"

#include "platform/host_facts.h"
#include "platform/sys_path.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>

namespace {

// The kernel's own ceiling on process numbers.
constexpr long PID_CEILING = 4194304;

int pidfd_open_of(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_signal(int fd, int sig) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

void wait_ms(int ms) {
    poll(nullptr, 0, ms);
}

// Without process descriptors (an old kernel), or under a sample root: the
// number is probed again before the second signal.
int stop_by_number(pid_t pid, int grace_ms) {
    if (host_kill(pid, SIGTERM) != 0)
        return errno;
    wait_ms(grace_ms);
    if (kill(pid, 0) == 0)
        host_kill(pid, SIGKILL);
    return 0;
}

} // namespace

long host_pid_max() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long most = 0;
    if (in >> most && most > 1 && most <= PID_CEILING)
        return most;
    return PID_CEILING;
}

int host_stop_process(pid_t pid, int grace_ms) {
    if (pid <= 0)
        return ESRCH;
    if (!sys_root().empty())
        return stop_by_number(pid, grace_ms);
    int fd = pidfd_open_of(pid);
    if (fd < 0)
        return errno == ENOSYS ? stop_by_number(pid, grace_ms) : errno;
    int err = 0;
    if (pidfd_signal(fd, SIGTERM) != 0) {
        err = errno;
    } else {
        pollfd ended{fd, POLLIN, 0};
        if (poll(&ended, 1, grace_ms) == 0)
            pidfd_signal(fd, SIGKILL);
    }
    close(fd);
    return err;
}
