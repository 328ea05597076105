/*
 * Runs the audit commands, each as a short process that leaves its result in files. auditcmd_main
 * and auditd_main give a small lambda to change_state, which passes it to change_audit_state and
 * turns the errno into a message and an exit status. The state file links them, so -e has to come
 * before -m or the daemon. chg_audit_main rewrites inittab, lc_main becomes ls, and reduce_main
 * decodes a binary parameter file with selection_of and only reports the result.
 */
#include "platform/audit_commands.h"

#include "platform/audit_device.h"
#include "platform/file_replace.h"
#include "platform/substitute.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char *inittab_path = "/etc/inittab";
constexpr const char *boot_line = "au:23:wait:/tcb/bin/auditcmd -e";

int usage(const char *text) {
    std::fprintf(stderr, "usage: %s\n", text);
    return 2;
}

// Changes the state, or says why not: 0, or 1 after a message.
int change_state(char **argv, const std::function<int(audit_state &)> &change) {
    int e = change_audit_state(change);
    if (e == 0)
        return 0;
    // The lambdas below return ENOTCONN when the subsystem is not enabled, so it gets its own
    // words; other errnos are reported as trouble with the state file.
    if (e == ENOTCONN)
        std::fprintf(stderr, "%s: audit subsystem not enabled\n", argv[0]);
    else
        std::fprintf(stderr, "%s: cannot change the audit state %s: %s\n", argv[0], audit_state_path,
                     std::strerror(e));
    return 1;
}

std::string join_ids(const std::vector<uint32_t> &ids) {
    std::string out;
    for (uint32_t id : ids)
        out += (out.empty() ? "" : " ") + std::to_string(id);
    return out.empty() ? "none" : out;
}

int show_state(char **argv) {
    audit_state s;
    if (int e = read_audit_state(s)) {
        std::fprintf(stderr, "%s: cannot read the audit state %s: %s\n", argv[0], audit_state_path,
                     std::strerror(e));
        return 1;
    }
    std::printf("audit subsystem: %s, daemon %s, %s\n", s.enabled ? "enabled" : "disabled",
                s.running ? "running" : "not running", s.multiuser ? "multi-user" : "single-user");
    std::printf("event mask: %s (0x%08x)\n", audit_mask_letters(s.mask).c_str(), s.mask);
    std::printf("session users: %s\n", join_ids(s.uids).c_str());
    std::printf("session groups: %s\n", join_ids(s.gids).c_str());
    std::printf("flush parameters: %d %d %d\n", s.flush[0], s.flush[1], s.flush[2]);
    std::printf("daemon parameters: %d %d %d\n", s.daemon[0], s.daemon[1], s.daemon[2]);
    std::printf("requests: mask %lld, flush %lld, daemon %lld, users and groups %lld\n", s.requests[0],
                s.requests[1], s.requests[2], s.requests[3]);
    return 0;
}

std::string read_whole(const std::string &real_path, bool &found) {
    std::ifstream in(real_path, std::ios::binary);
    // Tests only whether the file could be opened: an empty file is found, a missing one is not,
    // and both give an empty string.
    found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Little-endian words of a reduction file.
uint32_t le(const std::string &b, size_t at, int width) {
    uint32_t v = 0;
    // Goes from the highest byte down: bytes 34 12 with width 2 give 0x1234. The caller must have
    // checked that at + width lies inside b. The cast keeps bytes from 0x80 up from being
    // sign-extended.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::string when(uint32_t t) {
    if (t == 0)
        return "none";
    time_t tt = t;
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", std::localtime(&tt));
    return buf;
}

// What a reduction parameter file selects, in words; empty when the file is
// too short to be one.
std::vector<std::string> selection_of(const std::string &b) {
    if (b.size() < 36)
        return {};
    const unsigned users = le(b, 4, 2), groups = le(b, 6, 2), names = le(b, 8, 2);
    const size_t uoff = le(b, 16, 4), goff = le(b, 20, 4), noff = le(b, 24, 4);
    // The id tables are checked in full before they are read: 3 users at offset 36 need 42 bytes.
    // Names vary in length, so only their start is checked here and the loop below watches for the
    // end.
    if (uoff + 2 * users > b.size() || goff + 2 * groups > b.size() || noff > b.size())
        return {};
    std::string user_list, group_list, name_list;
    for (unsigned i = 0; i < users; ++i) {
        uid_t id = le(b, uoff + 2 * i, 2);
        const char *n = pw_idtoname(id);
        user_list += " " + (n ? std::string(n) : std::to_string(id));
    }
    for (unsigned i = 0; i < groups; ++i) {
        gid_t id = le(b, goff + 2 * i, 2);
        auto g = gr_by_gid(id);
        group_list += " " + (g ? g->name : std::to_string(id));
    }
    // Each name ends with a null byte. A name without one makes the whole file invalid, while
    // bytes that stop right after a name just end the list, even if the header counted more.
    for (size_t at = noff, i = 0; i < names && at < b.size(); ++i) {
        size_t end = b.find('\0', at);
        if (end == std::string::npos)
            return {};
        name_list += " " + b.substr(at, end - at);
        at = end + 1;
    }
    return {"  events:" + (" " + audit_mask_letters(le(b, 12, 4))),
            "  from: " + when(le(b, 28, 4)) + ", to: " + when(le(b, 32, 4)),
            "  users:" + (users ? user_list : " all"), "  groups:" + (groups ? group_list : " all"),
            "  objects:" + (names ? name_list : " all")};
}
} // namespace

int auditcmd_main(int argc, char **argv) {
    if (argc != 2)
        return usage("auditcmd -e | -m | -d | -c");
    const std::string op = argv[1];
    int rc = 2;
    // Showing the state changes nothing and returns before log_command, so it leaves no log line.
    if (op == "-c")
        return show_state(argv);
    if (op == "-e")
        rc = change_state(argv, [](audit_state &s) {
            s.enabled = true;
            return 0;
        });
    else if (op == "-m")
        rc = change_state(argv, [](audit_state &s) {
            if (!s.enabled)
                return ENOTCONN;
            s.multiuser = true;
            return 0;
        });
    else if (op == "-d")
        rc = change_state(argv, [](audit_state &s) {
            // Also stops the daemon and multi-user mode, but the mask, the ids and the request
            // counts stay in the record.
            s.enabled = s.running = s.multiuser = false;
            return 0;
        });
    else
        return usage("auditcmd -e | -m | -d | -c");
    log_command(argc, argv, rc == 0 ? "done" : "failed");
    return rc;
}

int auditd_main(int argc, char **argv) {
    if (argc != 2 || std::strcmp(argv[1], "-n") != 0)
        return usage("auditd -n");
    // The daemon's work is the emulated device's; nothing stays running, so
    // a caller that waits for it is not kept waiting.
    int rc = change_state(argv, [](audit_state &s) {
        if (!s.enabled)
            return ENOTCONN;
        s.running = true;
        return 0;
    });
    log_command(argc, argv, rc == 0 ? "done" : "failed");
    return rc;
}

int chg_audit_main(int argc, char **argv) {
    if (argc != 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0))
        return usage("chg_audit on | off");
    const bool on = std::strcmp(argv[1], "on") == 0;
    const std::string real = sys_path(inittab_path);
    bool found = false;
    std::istringstream in(read_whole(real, found));
    (void)found; // a missing inittab is an empty one
    std::string out, line;
    bool has_entry = false;
    while (std::getline(in, line)) {
        // Only the start of the line counts, so an "au:" entry with another command is kept by
        // "on" and dropped by "off".
        const bool entry = line.rfind("au:", 0) == 0;
        has_entry = has_entry || entry;
        if (!(entry && !on))
            out += line + "\n";
    }
    if (on && !has_entry)
        out += std::string(boot_line) + "\n";
    // True in just the two cases where the entry has to change: "on" without one and "off" with
    // one. Repeating a command therefore does not rewrite the file.
    if (on != has_entry)
        if (int e = replace_file_contents(real, out)) {
            std::fprintf(stderr, "%s: cannot rewrite %s: %s\n", argv[0], inittab_path, std::strerror(e));
            return 1;
        }
    log_command(argc, argv, "done");
    return 0;
}

int lc_main(int argc, char **argv) {
    if (argc != 2)
        return usage("lc DIRECTORY");
    const std::string dir = substitute_path(argv[1]);
    std::fflush(stdout);
    // The "--" keeps a directory name that starts with a dash from being read as an option. stdout
    // was flushed above because execl discards buffered text.
    execl("/bin/ls", "ls", "-C", "--", dir.c_str(), static_cast<char *>(nullptr));
    std::fprintf(stderr, "%s: cannot run /bin/ls: %s\n", argv[0], std::strerror(errno));
    return 1;
}

int reduce_main(int argc, char **argv) {
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0 || std::strcmp(argv[3], "-p") != 0)
        return usage("reduce -s SESSION -p FILE");
    char *end = nullptr;
    long session = std::strtol(argv[2], &end, 10);
    // strtol leaves end at the first character it did not use, so "12x" is refused. The empty
    // string needs its own test, since there end already points at the terminator.
    if (*argv[2] == '\0' || *end != '\0' || session < 0)
        return refuse_command(argc, argv, std::string("not a session number: ") + argv[2], 2);
    char log[64];
    // Session 7 gives CAFLOG.00007; numbers of more than five digits are not cut.
    std::snprintf(log, sizeof log, "/tcb/files/audit/CAFLOG.%05ld", session);
    bool found = false;
    std::string bytes = read_whole(substitute_path(argv[4]), found);
    if (!found)
        return refuse_command(argc, argv,
                              std::string("cannot read ") + argv[4] + ": " + std::strerror(errno));
    std::vector<std::string> selection = selection_of(bytes);
    // A well-formed file gives five lines even when it selects everything, so an empty result can
    // only mean a malformed one.
    if (selection.empty())
        return refuse_command(argc, argv, std::string(argv[4]) + " is not a reduction parameter file");
    selection.insert(selection.begin(), std::string("selection of ") + argv[4] + ":");
    return report_would(argc, argv, std::string("reduce the session log ") + log, selection);
}
