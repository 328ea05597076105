/*
 * One lazily filled record holds the four ids for the whole program: an early getter fills it,
 * set_auth_parameters overwrites it, and setuid_least_privilege reads its real ids back.
 */
#include "platform/process_ids.h"

#include "platform/settings.h"
#include "platform/sys_path.h"

#include <string>
#include <unistd.h>

namespace {
struct starting_ids {
    uid_t ruid, euid;
    gid_t rgid, egid;
};

starting_ids &ids() {
    static starting_ids recorded{getuid(), geteuid(), getgid(), getegid()};
    return recorded;
}

// Tells an empty base name apart from no name recorded.
bool named = false;
std::string name;
} // namespace

void set_auth_parameters(int argc, char **argv) {
    ids() = {getuid(), geteuid(), getgid(), getegid()};
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
        std::string arg0 = argv[0];
        size_t slash = arg0.rfind('/');
        name = slash == std::string::npos ? arg0 : arg0.substr(slash + 1);
        named = true;
    }
    sys_root();
    platform_settings();
}

uid_t starting_ruid() {
    return ids().ruid;
}
uid_t starting_euid() {
    return ids().euid;
}
gid_t starting_rgid() {
    return ids().rgid;
}
gid_t starting_egid() {
    return ids().egid;
}

const char *command_name() {
    return named ? name.c_str() : nullptr;
}

void setuid_least_privilege() {
    gid_t g = starting_rgid();
    uid_t u = starting_ruid();
    // Group first, because a process that has given up its user id may no longer change groups;
    // setting the saved ids too leaves none to return to.
    if (setresgid(g, g, g) != 0 || setresuid(u, u, u) != 0)
        _exit(1);
}
