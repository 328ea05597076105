// What every child of a security program gets, fixed once at start-up: the
// shell, the umask the program was started with, and the clean environment
// for children that must not inherit the user's settings; and the inherited
// dispositions of the four terminating signals.
#pragma once

#include <sys/types.h>

// Fixes the settings; a second call ends the run.
void set_wem_params(mode_t saved_umask);
// SHELL, else "/bin/sh".
const char *wem_child_shell();
mode_t wem_saved_umask();
// Makes the saved umask the process umask; returns the one it replaced.
mode_t wem_apply_saved_umask();
// "IFS= \t\n", the host's PATH, then TZ, HZ and LANG when set: null-ended.
char *const *wem_clean_env();

// Records whether SIGHUP, SIGINT, SIGQUIT and SIGTERM came in ignored (the
// dispositions are left as they were).
void record_inherited_dispositions();
// SIG_IGN or SIG_DFL as recorded for those four signals; 0 for any other.
using signal_handler_fn = void (*)(int);
signal_handler_fn saved_signal_disposition(int sig);
