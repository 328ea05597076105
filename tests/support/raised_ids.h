// Running a piece of a test the way a set-id program runs for an ordinary
// user, so that what the program does on that user's behalf can be checked
// against what the user may do.  Needs root; tests skip without it.
#pragma once

#include <sys/types.h>

#include <functional>

namespace testsupport {

constexpr uid_t plain_uid = 1235; // the ordinary user
constexpr gid_t plain_gid = 1235; // that user's group
constexpr gid_t raised_gid = 42;  // the group a set-group-id program runs with

// Whether this process may switch ids (it runs as root).
bool can_switch_ids();

// Runs `body` in a child with real ids plain_uid and plain_gid, effective
// uid 0 and effective gid raised_gid, and no supplementary groups: a program
// that is set-user-id root and set-group-id raised_gid.  The child's exit
// status (what `body` returned), or -1 when it did not exit normally.
int run_with_raised_ids(const std::function<int()> &body);

// The same with every id plain: the user's own program.
int run_as_plain_user(const std::function<int()> &body);

} // namespace testsupport
