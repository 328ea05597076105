// Everything the child does after fork is prepared before it: the places
// to try for each program, the argument arrays and the message, so the
// child only makes system calls.
#include "shlib/child_run.h"

#include "shlib/syslibstrs.h"

#include "framework/app_start.h"
#include "framework/command.h"
#include "platform/exec_path.h"
#include "shlib/program_dirs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *fallback_shell = "/bin/sh";

// A program of the definition directory (a task program, mgen) is named by
// TESVAN, a directory of this machine, so it runs where it is; any other
// command path is the host's.
std::string program_place(const std::string &path) {
    std::string defs;
    if (get_tesvan_dir(defs) && !defs.empty() && path.size() > defs.size() &&
        path.compare(0, defs.size(), defs) == 0 && path[defs.size()] == '/')
        return path;
    return exec_path(path);
}

// One program ready to exec: each place it may be, with the arguments for
// running it directly and, for a file without an interpreter line, through
// the shell.
struct exec_target {
    std::vector<std::string> places;
    std::vector<std::string> words;
    std::vector<std::vector<const char *>> shell_argv; // one per place
    std::vector<const char *> argv;

    exec_target(const std::string &path, const std::vector<std::string> &args) : words(args) {
        places = command_candidates(program_place(path), std::getenv("PATH"));
        for (const std::string &w : words)
            argv.push_back(w.c_str());
        argv.push_back(nullptr);
        for (const std::string &place : places) {
            std::vector<const char *> sh{"sh", place.c_str()};
            for (size_t i = 1; i < words.size(); ++i)
                sh.push_back(words[i].c_str());
            sh.push_back(nullptr);
            shell_argv.push_back(sh);
        }
    }

    [[noreturn]] void exec() const {
        for (size_t i = 0; i < places.size(); ++i) {
            execv(places[i].c_str(), const_cast<char *const *>(argv.data()));
            if (errno == ENOEXEC)
                execv(fallback_shell, const_cast<char *const *>(shell_argv[i].data()));
        }
        _exit(127);
    }
};

void put_on(int fd, int target) {
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

struct prepared {
    const child_plan &plan;
    exec_target program;
    exec_target reader; // the pipe's second program
    std::string message;
    child_setup setup;

    explicit prepared(const child_plan &p)
        : plan(p), program(p.path, p.argv), reader(p.pipe_path, p.pipe_argv) {
        if (p.redirect_message) {
            const char *text = find_syslibstr(8);
            message = std::string(text ? text : "") + "\n";
        }
    }

    [[noreturn]] void redirect_failed() const {
        if (!message.empty()) {
            ssize_t r = write(STDERR_FILENO, message.data(), message.size());
            (void)r;
        }
        _exit(plan.redirect_status);
    }

    [[noreturn]] void run() const {
        if (plan.out_fd >= 0)
            put_on(plan.out_fd, STDOUT_FILENO);
        if (!setup.apply())
            _exit(127);
        if (plan.ignore_alarm)
            ap_install_handler(SIGALRM, SIG_IGN);
        if (!plan.infile.empty()) {
            int fd = open(plan.infile.c_str(), O_RDONLY);
            if (fd < 0)
                redirect_failed();
            put_on(fd, STDIN_FILENO);
        }
        if (!plan.outfile.empty()) {
            int fd = open(plan.outfile.c_str(), plan.out_flags, 0666);
            if (fd < 0)
                redirect_failed();
            if (plan.err_to_out)
                dup2(fd, STDERR_FILENO);
            put_on(fd, STDOUT_FILENO);
        }
        if (plan.has_pipe)
            run_pipeline();
        program.exec();
    }

    // The first program writes into the pipe from a grandchild; this child
    // becomes the reader.  Each keeps only its own end, so the reader sees
    // the end of the data when the writer is done.
    [[noreturn]] void run_pipeline() const {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(255);
        ap_install_handler(SIGINT, SIG_IGN);
        ap_install_handler(SIGQUIT, SIG_IGN);
        pid_t writer = fork();
        if (writer < 0)
            _exit(255);
        if (writer == 0) {
            ap_install_handler(SIGINT, SIG_DFL);
            ap_install_handler(SIGQUIT, SIG_DFL);
            close(ends[0]);
            put_on(ends[1], STDOUT_FILENO);
            program.exec();
        }
        close(ends[1]);
        put_on(ends[0], STDIN_FILENO);
        reader.exec();
    }
};

} // namespace

pid_t start_child(const child_plan &plan) {
    prepared child(plan);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0)
        child.run();
    return pid;
}

int wait_child(pid_t pid) {
    saved_signals held;
    held.set(SIGINT, SIG_IGN);
    held.set(SIGQUIT, SIG_IGN);
    held.set(SIGALRM, SIG_IGN);
    if (!ap_in_screen_mode()) {
        held.set(SIGTSTP, SIG_DFL);
        held.set(SIGCONT, SIG_DFL);
    }
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        if (ap_suspend_flag)
            ap_suspend();
    }
}
