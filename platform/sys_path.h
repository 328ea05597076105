// Paths of the administered host.
//
// PLATFORM_ROOT names the directory that stands for "/" of the host these
// programs look after (default "/").  Every absolute path of the host's own
// data goes through sys_path(), which keeps it inside that root.
#pragma once

#include <string>
#include <string_view>

// Returns the host path `host_path` under the host root.  An absolute path is
// normalised lexically first: empty and "." components are dropped and ".."
// never climbs above the host root.  With the root "/" the normalised path is
// returned as it is.  A relative path is not a host path (it is taken from the
// working directory, as a shell would) and comes back unchanged.
std::string sys_path(std::string_view host_path);

// The host path of a real path under the host root: the root's prefix
// removed.  A path outside the root comes back unchanged.
std::string host_path_of(std::string_view real_path);

// The host root in use: "" for "/", else an absolute directory without a
// trailing slash and without symbolic links.  Read from PLATFORM_ROOT on first
// use; an unusable value ends the program with a message and status 1.
const std::string &sys_root();

// Forget the root read so far, so the next call reads PLATFORM_ROOT again.
// Only tests change the root while running.
void sys_root_reset();

// Lexical normalisation used by sys_path(): always absolute, no "//", no ".",
// ".." stops at "/".
std::string sys_normalise(std::string_view host_path);
