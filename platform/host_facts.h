// Facts of the administered host that Linux keeps elsewhere or not at all:
// the run level, the node name, and the signalling of processes.  With the
// host root "/" they are this machine's; under a sample host root they come
// from the platform settings, and no process of this machine is signalled.
#pragma once

#include <sys/types.h>

// The run-level character, or -1 when it is not known.
int pf_run_level();

// The node name, at most 8 characters.
const char *pf_node_name();

// kill(2) of the host.  Under a sample root the process is only probed
// (kill with signal 0 gives ESRCH or EPERM as the real call would); the
// signal itself is logged in the commands log and 0 returned.
int host_kill(pid_t pid, int sig);
