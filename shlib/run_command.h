// The common library's command runner: a program and its arguments run
// without a shell, shown in one of six display modes, with optional input
// and output files and a second program reading its output through a pipe;
// and the plain fork, exec and wait helpers.  Paths of host commands are
// re-rooted where they are run (platform/exec_path.h); callers pass host
// paths.
#pragma once

// How run_argv presents a run (any other value: nothing before the run, a
// key awaited after it).
enum run_mode {
    RUN_PLAIN = 0,      // screen-area cursor home; full redraw after, no pause
    RUN_STATUS = 1,     // command line in the information line; key awaited
    RUN_FULL = 2,       // terminal cleared, banner, the command; key awaited
    RUN_BOTTOM = 3,     // cursor on the screen area's last row; full redraw
    RUN_SCAN = 4,       // screen kept, output captured and shown in the scan window
    RUN_SCAN_SHELL = 5, // as 4, the terminal left to the command while it runs
};

// Runs `path` with `argv` (argv[0] included, null-terminated).  `infile`
// (null for none) becomes standard input; `pipe_path` with `pipe_argv`
// (null for none) reads the first program's output; `outfile` (null or
// empty: none) receives the standard output of the last program; `title`
// heads the scan window.  In the capturing modes without an outfile a
// temporary file is used and removed.  Returns the raw wait status (exit
// code in bits 8 to 15, signal in the low bits), or -1 when the command
// could not be started.  A program that cannot be run exits 127; one whose
// files cannot be opened writes library message 8 and exits 1; a pipe that
// cannot be made exits 255.
int run_argv(const char *path, const char *const *argv, const char *infile, const char *pipe_path,
             const char *const *pipe_argv, const char *outfile, const char *title, int mode);

// run_argv of argv[0] (the whole path) with argv[0] cut to its last
// component: in the scan window, full screen, or in the information line.
int run_argv_scan(const char *const *argv, const char *outfile, const char *title);
int run_argv_full(const char *const *argv);
int run_argv_wait(const char *const *argv);

// Copies `source` over `destination` with /bin/cat, through a new file that
// replaces the destination only when the whole copy succeeded.  1 on
// success; otherwise an alert box says the copy could not start (library
// message 19) or failed (message 20 with the destination) and 0.
int cat_copy(const char *destination, const char *source);

// Runs `path` with `argv` and waits, with the screen left as it is; a file
// without an interpreter line runs through /bin/sh.  Returns the exit code
// (0 to 255) when the command exited, FORK_EXEC_SIGNAL + n when signal n
// ended it, -1 when it could not be started or waited for.
inline constexpr int FORK_EXEC_SIGNAL = 0x100;
int fork_exec(const char *path, const char *const *argv);
// The same with standard output and error on `file` (created or emptied,
// mode 0666 less the umask); a file that cannot be opened exits 127.
int fork_exec_to(const char *path, const char *const *argv, const char *file);

// fork_exec and fork_exec_to of argv[0] with the terminal handed to the
// command (shell mode, minute alarm stopped) and taken back after.
int exec_wait(const char *const *argv);
int exec_wait_to(const char *const *argv, const char *file);
