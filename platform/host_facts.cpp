/*
 * Each function asks sys_root() which host it serves: when it is empty they use utmp, uname and
 * kill, otherwise the platform settings and the commands log.
 */
#include "platform/host_facts.h"

#include "platform/platform_log.h"
#include "platform/settings.h"
#include "platform/sys_path.h"

#include <csignal>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <utmp.h>

int pf_run_level() {
    if (!sys_root().empty()) {
        auto level = platform_settings().runlevel;
        // The cast keeps a character above 127 from turning negative, where it could be taken for
        // -1.
        return level ? static_cast<unsigned char>(*level) : -1;
    }
    int level = -1;
    setutent();
    while (const utmp *u = getutent()) {
        // The next byte up holds the previous level: from 'N' (78) to '5' (53) the pid is 78 * 256
        // + 53 = 20021, and the mask leaves 53.
        if (u->ut_type == RUN_LVL) {
            // Linux keeps the level's character in the low byte of the pid.
            level = u->ut_pid & 0xff;
            break;
        }
    }
    endutent();
    return level;
}

const char *pf_node_name() {
    // Static, so the returned pointer outlives the call; the next call overwrites the text.
    static std::string name;
    auto configured = sys_root().empty() ? std::nullopt : platform_settings().nodename;
    if (configured) {
        name = *configured;
    } else {
        utsname u{};
        name = uname(&u) == 0 ? u.nodename : "";
    }
    if (name.size() > 8)
        name.resize(8);
    return name.c_str();
}

int host_kill(pid_t pid, int sig) {
    if (sys_root().empty())
        return kill(pid, sig);
    if (kill(pid, 0) != 0)
        return -1;
    char cwd[4096];
    append_log_line(commands_log_path, "command",
                    {{"cmd", "kill"},
                     {"arg", "-" + std::to_string(sig)},
                     {"arg", std::to_string(pid)},
                     {"cwd", getcwd(cwd, sizeof cwd) ? cwd : ""},
                     {"uid", std::to_string(getuid())},
                     {"outcome", "not sent: sample host"}});
    return 0;
}
