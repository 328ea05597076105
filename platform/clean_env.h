// The clean environment that security-sensitive children get in place of
// the program's own: only IFS, PATH and the time and language settings.
#pragma once

#include <string>
#include <vector>

// "IFS= \t\n", "PATH=<host /bin>:<host /usr/bin>", then "TZ=…", "HZ=…" and
// "LANG=…" for each one set in this process's environment, in that order.
// PATH names the host's directories, so a child finds the host's commands;
// under a host root other than "/" a last entry "PLATFORM_ROOT=<root>" lets
// the child see the same host.  At most 6 entries.
std::vector<std::string> clean_environment();
