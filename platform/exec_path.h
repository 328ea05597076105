// Where a command or a tool argument named by a host path is on this machine.
//
// Most absolute paths the programs name are the administered host's: its
// commands and its data live under the host root.  A few are this machine's
// own and are never re-rooted: the shell, the pagers and editors the programs
// look for, /tmp, /dev/null and /dev/tty, and the plain tools (cat, ls, ps …)
// that the programs run on host files.
#pragma once

#include <string>
#include <string_view>

// True for a path of this machine (see above): an exact entry of the table,
// or anything under /tmp.
bool is_machine_path(std::string_view path);

// The path to run for the command `path`: a machine path, a relative path or
// a bare name unchanged, any other absolute path re-rooted.  A command's
// existence and access tests use the same mapping as its exec.
std::string exec_path(std::string_view path);

// A constant host path handed to a machine tool as an argument, or to `cd` in
// a shell line: the same mapping as exec_path, so a machine path such as
// /tmp/x stays as it is and a host file such as /usr/adm/messages is the
// sample host's.  The result still needs shell quoting inside a shell line.
inline std::string tool_arg(std::string_view host_path) {
    return exec_path(host_path);
}
