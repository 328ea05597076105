// The one table of machine paths.  Everything absolute that is not in it is
// a host path, so a new platform command needs no entry here.
#include "platform/exec_path.h"

#include "platform/sys_path.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 20> machine_paths = {
    "/bin/sh",     "/bin/more",      "/usr/bin/more", "/usr/ucb/more", "/bin/pg",
    "/usr/bin/pg", "/usr/bin/zelto", "/usr/bin/vi",   "/bin/ed",       "/tmp",
    "/dev/null",   "/dev/tty",       "/bin/cat",      "/bin/ls",       "/bin/ps",
    "/bin/who",    "/bin/df",        "/bin/tail",     "/bin/diff",     "/bin/pr",
};
} // namespace

bool is_machine_path(std::string_view path) {
    if (path.empty() || path[0] != '/')
        return false;
    std::string norm = sys_normalise(path);
    if (norm.rfind("/tmp/", 0) == 0)
        return true;
    for (auto m : machine_paths)
        if (norm == m)
            return true;
    return false;
}

std::string exec_path(std::string_view path) {
    if (path.empty() || path[0] != '/' || is_machine_path(path))
        return std::string(path);
    return sys_path(path);
}
