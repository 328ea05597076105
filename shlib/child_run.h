// How the common library starts a command and waits for it.  Every child
// starts as the framework's children do (framework/command.h child_setup:
// inherited descriptors closed, signals at their defaults, the checked drop
// to the real ids); only then are the files it is given opened, so they are
// opened with the person's own rights.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct child_plan {
    // The program as the caller names it: a host command path is re-rooted
    // (platform/exec_path.h), a bare name is looked for along PATH.
    std::string path;
    std::vector<std::string> argv;
    // Standard input from a file; standard output to a file opened with
    // `out_flags` (mode 0666 less the umask), standard error too with
    // `err_to_out`; or standard output on the descriptor `out_fd`.
    std::string infile;
    std::string outfile;
    int out_flags = 0;
    bool err_to_out = false;
    int out_fd = -1;
    // The status a child that cannot open its files ends with, and whether
    // it says so first (library message 8 on standard error).
    int redirect_status = 1;
    bool redirect_message = true;
    // The command inherits an ignored alarm signal.
    bool ignore_alarm = true;
    // A second program that reads the first one's output through a pipe
    // (the files above stay around the whole pipeline).
    bool has_pipe = false;
    std::string pipe_path;
    std::vector<std::string> pipe_argv;
};

// Starts the plan; the child's pid, or -1 when fork failed.  Standard output
// and error are flushed first, so nothing buffered is written twice.  A
// program that cannot be run ends its child with 127; a pipe or second fork
// that fails ends it with 255.
pid_t start_child(const child_plan &plan);

// Waits for `pid` while the terminal's interrupt, quit and the alarm are
// ignored here, so that only the command sees them.  With `handed_over` the
// command has the terminal: stop and continue take their default action,
// so the stop key stops program and command together and both carry on
// after it.  Otherwise a stop request of the key reader suspends the
// program as between keys.  The wait status, or -1 when waiting failed.
int wait_child(pid_t pid, bool handed_over);
