// Paths of the administered host.
//
// PLATFORM_ROOT names the directory that stands for "/" of the host these
// programs look after (default "/").  Every absolute path of the host's own
// data and commands goes through sys_path(), which keeps it inside that root.
#pragma once

#include <string>
#include <string_view>

// Returns the host path `host_path` under the host root.  The path is
// normalised lexically first: empty and "." components are dropped and ".."
// never climbs above the host root.  With the root "/" the normalised path is
// returned as it is.  A relative path is taken from the host root.
std::string sys_path(std::string_view host_path);

// The host root in use: "" for "/", else an absolute directory without a
// trailing slash.  Read from PLATFORM_ROOT on first use; an unusable value
// ends the program with a message and status 1.
const std::string &sys_root();

// Forget the root read so far, so the next call reads PLATFORM_ROOT again.
// Only tests change the root while running.
void sys_root_reset();

// Lexical normalisation used by sys_path(): always absolute, no "//", no ".",
// ".." stops at "/".
std::string sys_normalise(std::string_view host_path);
