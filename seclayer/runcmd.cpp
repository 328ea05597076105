/*
 * Starts other programs in a child process and folds the outcome into one status number. runcmd
 * does the work: it forks, lets run_child set ids, environment and signals before the exec, and
 * waits unless told not to. run_program wraps it in giving up and retaking the screen, while
 * cmd_open runs it without waiting and returns the child's output as a stream for cmd_close to
 * end. The pipe settings reach the child's setup hook through file-level variables, because the
 * hook takes no arguments, so they must be set before the fork and calls must not overlap.
 */
#include "seclayer/runcmd.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/app_start.h"
#include "platform/exec_path.h"
#include "platform/process_ids.h"
#include "seclayer/child_settings.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"
#include "seclayer/status_line.h"

extern char **environ;

namespace {

pid_t last_pid = -1;
int pipe_fds[2] = {-1, -1};
// Descriptor lists end at the first negative number.
const int stdout_only[] = {STDOUT_FILENO, -1};
const int *pipe_targets = stdout_only;
bool stderr_to_null = false;

struct saved_signals {
    struct sigaction hup, intr, quit, term;
};

void set_handler(int sig, void (*handler)(int), struct sigaction *old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, old);
}

// HUP and TERM keep their default action unless they came in ignored;
// INT and QUIT reach only the child.
saved_signals parent_signals_for_wait() {
    saved_signals s;
    // The first call ignores the signal and fetches the old action in one step. A program started
    // under nohup, with HUP ignored, therefore goes on ignoring it here.
    set_handler(SIGHUP, SIG_IGN, &s.hup);
    if (s.hup.sa_handler != SIG_IGN)
        set_handler(SIGHUP, SIG_DFL, nullptr);
    set_handler(SIGINT, SIG_IGN, &s.intr);
    set_handler(SIGQUIT, SIG_IGN, &s.quit);
    set_handler(SIGTERM, SIG_IGN, &s.term);
    if (s.term.sa_handler != SIG_IGN)
        set_handler(SIGTERM, SIG_DFL, nullptr);
    return s;
}

void restore_signals(const saved_signals &s) {
    sigaction(SIGHUP, &s.hup, nullptr);
    sigaction(SIGINT, &s.intr, nullptr);
    sigaction(SIGQUIT, &s.quit, nullptr);
    sigaction(SIGTERM, &s.term, nullptr);
}

// The parent already ignores INT and QUIT when it forks, and an ignored signal stays ignored
// across exec. The child therefore goes by the disposition saved earlier, not by the one it
// inherited.
void inherited(int sig) {
    set_handler(sig, saved_signal_disposition(sig) == SIG_IGN ? SIG_IGN : SIG_DFL, nullptr);
}

// In the child: the real ids of the person who started the program, each
// change checked, so a failure never runs the command with more.
void drop_ids(int flags) {
    // The group changes come before the user change, because a process that has given up root may
    // no longer set its groups.
    if (!(flags & RC_KEEP_EGID)) {
        gid_t g = starting_rgid();
        // Replacing the supplementary groups takes root, so it is tried only with an effective uid
        // of 0, and only when the child is about to become another user.
        if (geteuid() == 0 && !(flags & RC_KEEP_EUID) && starting_ruid() != 0 && setgroups(1, &g) != 0)
            diag_fatal_errno(errno, "Can't set the groups of the program");
        if (setresgid(g, g, g) != 0)
            diag_fatal_errno(errno, "Can't set the group of the program");
    }
    if (!(flags & RC_KEEP_EUID)) {
        uid_t u = starting_ruid();
        // Setting the saved id along with the real and effective ones leaves the command no old id
        // to switch back to.
        if (setresuid(u, u, u) != 0)
            diag_fatal_errno(errno, "Can't set the user of the program");
    }
}

[[noreturn]] void run_child(int flags, const char *path, char *const *argv, char *const *envp,
                            preexec_fn preexec) {
    diag_detach_screen();
    // _exit skips the atexit functions and the stdio flush, both of which the child holds as
    // copies of the parent's.
    set_exit_handler(_exit);
    drop_ids(flags);
    if (!(flags & RC_KEEP_UMASK))
        wem_apply_saved_umask();
    // A program that keeps raised ids never looks along the user's PATH.
    if ((flags & (RC_KEEP_EUID | RC_KEEP_EGID)) && !std::strchr(path, '/'))
        envp = wem_clean_env();
    // This must come before execvp, which searches the PATH in environ and passes environ on. A
    // null envp keeps the current environment.
    if (envp)
        environ = const_cast<char **>(envp);
    set_handler(SIGALRM, SIG_DFL, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        inherited(sig);
    // The hook runs after the ids are set, so whatever it opens is checked against the ids the
    // command will have.
    if (preexec)
        preexec();
    std::string program = exec_path(path);
    execvp(program.c_str(), argv);
    // Reached only when execvp fails, since on success it does not return.
    diag_fatal_errno(errno, "Can't run program: %s", path);
}

bool failed(int status) {
    return (status & RC_STATUS_FAILURE_BITS) != 0;
}

} // namespace

int runcmd(int flags, const char *path, char *const *argv, char *const *envp, preexec_fn preexec) {
    // Stops a pending alarm and keeps its remaining seconds. With 30 left and a command that runs
    // for 50, the alarm is set to 30 again afterwards; with RC_ALARM_FIRST it is set right after
    // the fork and can go off during the wait.
    unsigned left = alarm(0);
    saved_signals old = parent_signals_for_wait();
    // Text still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(stderr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        // errno is saved first because the calls below may change it; its low byte then travels in
        // the status.
        int e = errno;
        restore_signals(old);
        if (left)
            alarm(left);
        return RC_STATUS_FORK_FAILED + (e & 0xff);
    }
    if (pid == 0)
        run_child(flags, path, argv, envp, preexec);
    last_pid = pid;
    if ((flags & RC_ALARM_FIRST) && left)
        alarm(left);
    // Without a wait the child is still to be collected, so the caller must pass its pid to
    // runcmd_wait later.
    int status = flags & RC_NO_WAIT ? RC_STATUS_NOT_WAITED : runcmd_wait(pid);
    restore_signals(old);
    if (!(flags & RC_ALARM_FIRST) && left)
        alarm(left);
    return status;
}

int runcmd_wait(pid_t pid) {
    int st = 0;
    for (;;) {
        pid_t got = waitpid(pid, &st, 0);
        if (got == pid)
            break;
        if (got < 0 && errno == EINTR) {
            // The stop key stops this program too, the child with it.
            if (ap_suspend_flag)
                ap_suspend();
            continue;
        }
        return RC_STATUS_WAIT_FAILED + ((got < 0 ? errno : ECHILD) & 0xff);
    }
    // waitpid was called without options, so the child has ended, by a signal or by exiting. Death
    // by signal 9 gives RC_STATUS_SIGNAL + 9.
    if (WIFSIGNALED(st))
        return RC_STATUS_SIGNAL + (WTERMSIG(st) & 0x7f);
    return WEXITSTATUS(st);
}

pid_t runcmd_pid() {
    return last_pid;
}

char *runcmd_text(int status, char *buf, size_t size) {
    if (status == 0)
        return nullptr;
    if (!buf || size == 0)
        return buf;
    std::string text;
    // Here bits 8 to 11 tell what failed and the low byte is the errno: 0x1102 gives kind 1, the
    // fork, with errno 2.
    if ((status & RC_STATUS_FAILURE_BITS) == 0x1000) {
        int kind = (status >> 8) & 0xf;
        const char *key = kind == 1   ? "fork,runcmd,wem"
                          : kind == 2 ? "wait,runcmd,wem"
                                      : "unknown,runcmd,wem";
        text = std::string(mf_kept_text(key)) + " - " + errno_text(status & 0xff);
    } else if (failed(status)) {
        text = mf_kept_text("signal,runcmd,wem");
    } else {
        text = mf_kept_text("exit,runcmd,wem");
    }
    // Longer text is cut to leave room for the null: a size of 8 keeps 7 characters.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return buf;
}

int run_program(int flags, const char *path, char *const *argv, char *const *envp, preexec_fn preexec,
                const char *const *displayv) {
    // displayv lets the status line show other words than the arguments that are run.
    set_status_argv(displayv ? displayv : argv);
    WINDOW *copy = screen_suspend(1);
    int status = runcmd(flags, path, argv, envp, preexec);
    // The prompt comes before the screen is retaken, so the command's output stays readable until
    // a key is entered.
    if (!(flags & RC_NO_PROMPT)) {
        std::printf("\n%s: ", mf_kept_text("press,execute,wem"));
        std::fflush(stdout);
        std::getchar();
    }
    screen_resume(copy);
    set_status_line(nullptr);
    return status;
}

void cmd_child_setup() {
    ::close(pipe_fds[0]);
    bool kept = false;
    for (const int *fd = pipe_targets; *fd >= 0; ++fd) {
        // The write end can itself be a wanted number, for example 1 if stdout was closed when the
        // pipe was made. dup2 onto itself would leave close-on-exec set, so that case is noted and
        // the flag cleared below.
        if (*fd == pipe_fds[1])
            kept = true;
        else if (dup2(pipe_fds[1], *fd) < 0)
            diag_fatal_errno(errno, "Can't connect descriptor %d", *fd);
    }
    // Done after the loop above, so /dev/null wins even if the list names stderr. If it cannot be
    // opened, stderr stays as it was.
    if (stderr_to_null) {
        int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0 && null_fd != STDERR_FILENO) {
            dup2(null_fd, STDERR_FILENO);
            ::close(null_fd);
        }
    }
    if (kept)
        fcntl(pipe_fds[1], F_SETFD, 0); // the pipe was made close-on-exec
    else
        ::close(pipe_fds[1]);
}

std::FILE *cmd_open(int flags, const int *fdlist, const char *path, char *const *argv, char *const *envp,
                    pid_t *pid) {
    // Close-on-exec keeps both pipe ends out of the command, except for the copies dup2 makes,
    // which do not carry the flag.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return nullptr;
    pipe_targets = fdlist ? fdlist : stdout_only;
    stderr_to_null = flags & RC_STDERR_NULL;
    // The parent's write end is closed right after this, or reading the stream would never reach
    // end of file.
    int status = runcmd((flags & ~RC_STDERR_NULL) | RC_NO_WAIT, path, argv, envp, cmd_child_setup);
    ::close(pipe_fds[1]);
    std::FILE *stream = status == RC_STATUS_NOT_WAITED ? ::fdopen(pipe_fds[0], "r") : nullptr;
    if (!stream) {
        ::close(pipe_fds[0]);
        // The child was started but no stream could be made, so it is collected here, after the
        // read end is closed, and does not stay behind as a zombie.
        if (status == RC_STATUS_NOT_WAITED)
            runcmd_wait(runcmd_pid());
        return nullptr;
    }
    if (pid)
        *pid = runcmd_pid();
    return stream;
}

// The pid should be the one cmd_open stored, since runcmd_pid changes with each later start.
int cmd_close(std::FILE *stream, pid_t pid) {
    // Closed first: a child still writing to a full pipe ends instead of
    // waiting for a reader that has stopped reading.
    int closed = stream ? std::fclose(stream) : 0;
    int status = runcmd_wait(pid);
    return failed(status) || closed != 0 ? -1 : 0;
}

int in_path(const char *name, const char *dirs) {
    if (!name || !*name)
        return 0;
    // A name with a slash is tested directly and dirs is not used. access judges by the real user
    // and group ids, not the effective ones.
    if (std::strchr(name, '/'))
        return ::access(exec_path(name).c_str(), X_OK) == 0;
    if (!dirs)
        dirs = std::getenv("PATH");
    // The last colon of the default leaves an empty entry at the end, which stands for the current
    // directory.
    std::string list = dirs ? dirs : "/bin:/usr/bin:";
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        // "/bin::/usr/bin" yields "/bin", "" and "/usr/bin"; the empty piece tests the bare name.
        // The piece after the last colon is tested too, before the loop gives up.
        std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = dir.empty() ? std::string(name) : dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return 1;
        if (colon == std::string::npos)
            return 0;
        start = colon + 1;
    }
}
