// Stopping a process of the host: asked to end, then, after a grace time,
// made to end, but only while the same process is still there, so that a
// number the system has since given to another process is never killed.
#pragma once

#include <sys/types.h>

// The largest process number the host hands out.
long host_pid_max();

// Sends SIGTERM to `pid`; when that succeeds, waits up to `grace_ms` for
// the process to end and sends SIGKILL only when the same process is still
// there.  0, or the errno of the first signal (EPERM, ESRCH, ...).  Under a
// sample host root the signals are only probed and logged (host_kill).
int host_stop_process(pid_t pid, int grace_ms);
