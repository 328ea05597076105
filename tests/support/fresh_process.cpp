// The new run is told which test it is for through the environment, so a
// test that reruns itself never does it twice.
#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

namespace {

constexpr const char *marker = "TESVAN_FRESH_PROCESS_FOR";

std::string current_test_name() {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

} // namespace

bool rerun_in_fresh_process() {
    std::string name = current_test_name();
    const char *for_test = std::getenv(marker);
    if (for_test && name == for_test)
        return false;

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the new run: " << std::strerror(errno);
        return true;
    }
    std::string filter = "--gtest_filter=" + name;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        setenv(marker, name.c_str(), 1);
        execl("/proc/self/exe", "test-rerun", filter.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        output.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = -1;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A run that ran nothing (a name the filter missed) is no pass either.
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        output.find("[  PASSED  ] 1 test.") == std::string::npos)
        ADD_FAILURE() << "the run of " << name << " in a process of its own failed:\n" << output;
    return true;
}

} // namespace testsupport
