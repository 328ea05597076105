// The child leaves with _exit: the parent's exit handlers (the test
// framework's, the leak checker's) belong to the parent alone.
#include "tests/support/raised_ids.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testsupport {

namespace {

int run_in_child(const std::function<int()> &body, uid_t euid, gid_t egid) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(plain_gid, egid, egid) != 0 ||
            setresuid(plain_uid, euid, euid) != 0)
            _exit(125);
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool can_switch_ids() {
    return geteuid() == 0;
}

int run_with_raised_ids(const std::function<int()> &body) {
    return run_in_child(body, 0, raised_gid);
}

int run_as_plain_user(const std::function<int()> &body) {
    return run_in_child(body, plain_uid, plain_gid);
}

} // namespace testsupport
