// The identity a program started with.  There is no set-id installation on
// this host, so the real and effective ids are the same at start; the
// platform records them once and never changes or pretends an id.
#pragma once

#include <sys/types.h>

// The first call of a security program: records the four starting ids and
// the command name (the base name of argv[0]), reads the host root and the
// platform settings.  Changes no id.
void set_auth_parameters(int argc, char **argv);

// The ids at start: those recorded by set_auth_parameters, or, in a program
// that never calls it, the ids at the first of these calls.
uid_t starting_ruid();
uid_t starting_euid();
gid_t starting_rgid();
gid_t starting_egid();

// The base name of argv[0] given to set_auth_parameters; null before it.
const char *command_name();

// In a child about to run a pager or a print command: gives up every id but
// the starting real ones (group first, then user).  A change that fails ends
// the child at once with status 1 rather than run the command with more.
void setuid_least_privilege();
