// Running the programs the security programs start: the child gets the real
// ids of the person who started the program, the umask and the terminating
// signals' dispositions the program inherited, and optionally a clean
// environment; the parent ignores interrupts while it waits.  The outcome is
// one runcmd_status integer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

// runcmd flags.
inline constexpr int RC_KEEP_EUID = 1;
inline constexpr int RC_KEEP_EGID = 2;
inline constexpr int RC_KEEP_UMASK = 4;
inline constexpr int RC_NO_WAIT = 8;
inline constexpr int RC_ALARM_FIRST = 0x10;  // re-arm the alarm before waiting
inline constexpr int RC_NO_PROMPT = 0x200;   // run_program: no key prompt afterwards
inline constexpr int RC_STDERR_NULL = 0x400; // cmd_open: the child's standard error on /dev/null

// runcmd_status: 0..255 the exit status, 0x2000 + n killed by signal n,
// 0x3000 not waited for, 0x1100 + e fork failed, 0x1200 + e waiting failed.
inline constexpr int RC_STATUS_SIGNAL = 0x2000;
inline constexpr int RC_STATUS_NOT_WAITED = 0x3000;
inline constexpr int RC_STATUS_FORK_FAILED = 0x1100;
inline constexpr int RC_STATUS_WAIT_FAILED = 0x1200;
inline constexpr int RC_STATUS_FAILURE_BITS = 0xf000;

using preexec_fn = void (*)();

// Runs `path` (looked up along PATH when it holds no "/") with `argv`.  With
// RC_KEEP_EUID or RC_KEEP_EGID a bare name is looked up along the clean
// environment's PATH and the child gets the clean environment, never the
// user's.
int runcmd(int flags, const char *path, char *const *argv, char *const *envp, preexec_fn preexec);
// Waits for that child, again after every interruption.
int runcmd_wait(pid_t pid);
pid_t runcmd_pid();
// The message for a status (null for 0), cut to size-1 characters.
char *runcmd_text(int status, char *buf, size_t size);

// runcmd with the screen handed over, the command on the status line, and a
// key prompt afterwards unless RC_NO_PROMPT.
int run_program(int flags, const char *path, char *const *argv, char *const *envp, preexec_fn preexec,
                const char *const *displayv);

// Starts a command whose output (descriptors in `fdlist`, ended by -1; null:
// standard output) is read through the stream returned; null on failure.
std::FILE *cmd_open(int flags, const int *fdlist, const char *path, char *const *argv, char *const *envp,
                    pid_t *pid);
// The child's side of cmd_open's pipe.
void cmd_child_setup();
// Closes the stream, then waits: -1 when the run failed or the close did.
int cmd_close(std::FILE *stream, pid_t pid);

// 1 when `name` is executable for the real user (the ids the children run
// with): as it is when it holds "/", else along `dirs` (null: PATH, else
// "/bin:/usr/bin:"), an empty entry meaning the name itself.
int in_path(const char *name, const char *dirs);
