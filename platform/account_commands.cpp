/*
 * Installs and moves login homes, runs a command whose status is discarded, and lists accounts
 * lacking a protected password entry. The installer checks the descriptor, then the operands,
 * before touching the file system; creation then goes through directory, mode, owner, profile and
 * mailbox, stopping at the first failure without undoing earlier steps. Its helpers report their
 * own errors and return false, which becomes status 1, while a malformed command line returns 2
 * and is not logged.
 */
#include "platform/account_commands.h"

#include "platform/exec_path.h"
#include "platform/host_fs.h"
#include "platform/protected_password.h"
#include "platform/record_file.h"
#include "platform/substitute.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: useshell -t FD -c -- CLASS USER GID HOME HOMEMODE MAILMODE PROFMODE\n"
                         "       useshell -t FD -s -- CLASS USER GID HOME PROFMODE\n"
                         "       useshell -t FD -r -- USER NEWHOME OLDHOME\n");
    return 2;
}

// Puts a leading zero on a mode given without one, so "755" and "0755" both reach `record_mode` as
// "0755"; an empty string becomes "0".
std::optional<mode_t> mode_of(const char *text) {
    std::string t = text;
    if (t.empty() || t[0] != '0')
        t = "0" + t;
    return record_mode(t);
}

// A home as the command line gives it: an absolute host path, without "."
// or ".." components, so it names what it seems to.
bool acceptable_home(const char *home) {
    const std::string h = home;
    if (h.size() > 1 && h[0] == '/' && sys_normalise(h) == h)
        return true;
    std::fprintf(stderr, "useshell: not a home directory: '%s'\n", home);
    return false;
}

// A class name: "-u" (no class), or a name of the class directories.
bool acceptable_class(const char *cls) {
    // A slash or leading dot would let the name leave its single directory under /usr/lib/mkuser,
    // and a leading dash is kept for "-u".
    if (std::strcmp(cls, "-u") == 0 || (cls[0] && cls[0] != '-' && cls[0] != '.' && !std::strchr(cls, '/')))
        return true;
    std::fprintf(stderr, "useshell: not a shell class: '%s'\n", cls);
    return false;
}

std::string profile_text(const char *cls) {
    std::string source = std::strcmp(cls, "-u") == 0 ? "/usr/lib/mkuser/profile"
                                                     : std::string("/usr/lib/mkuser/") + cls + "/profile";
    std::ifstream in(sys_path(source));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct owner {
    std::string user;
    uid_t uid;
    gid_t gid;
};

// Gives `real` to the account; a refusal to a user who is not root is only a
// warning, because the file is there and usable all the same.
bool give(const owner &o, const std::string &real) {
    // lchown reads a uid of -1 as "leave the owner", so this case is caught first and the file
    // keeps both owner and group.
    if (o.uid == static_cast<uid_t>(-1)) {
        std::fprintf(stderr, "useshell: warning: %s has no account; %s keeps its owner\n", o.user.c_str(),
                     real.c_str());
        return true;
    }
    if (lchown(real.c_str(), o.uid, o.gid) == 0)
        return true;
    if (errno == EPERM && geteuid() != 0) {
        std::fprintf(stderr, "useshell: warning: cannot give %s to %s: %s\n", real.c_str(), o.user.c_str(),
                     std::strerror(errno));
        return true;
    }
    std::fprintf(stderr, "useshell: cannot give %s to %s: %s\n", real.c_str(), o.user.c_str(),
                 std::strerror(errno));
    return false;
}

bool failed(const std::string &what, const std::string &real) {
    std::fprintf(stderr, "useshell: cannot %s %s: %s\n", what.c_str(), real.c_str(), std::strerror(errno));
    return false;
}

// Writes `text` as the file `real` with `mode`, never through a symbolic link.
bool write_file(const owner &o, const std::string &real, const std::string &text, mode_t mode, bool keep) {
    // With `keep` an existing file is not truncated, so a mailbox already there keeps its mail
    // when written with empty text.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (keep ? 0 : O_TRUNC);
    // Created private to its writer; fchmod sets the final mode afterwards, which the umask does
    // not reduce.
    int fd = open(real.c_str(), flags, 0600);
    if (fd < 0)
        return failed("write", real);
    bool ok =
        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fchmod(fd, mode) == 0;
    // close comes first in the expression so that the descriptor is released even after a failed
    // write, and its own error counts too.
    ok = (close(fd) == 0) && ok;
    return ok ? give(o, real) : failed("write", real);
}

bool write_profile(const owner &o, const char *cls, const std::string &home, mode_t mode) {
    return write_file(o, home + "/.profile", profile_text(cls), mode, false);
}

bool create_home(const owner &o, const char *cls, const std::string &home, mode_t home_mode, mode_t mail_mode,
                 mode_t prof_mode) {
    struct stat st {};
    // A directory already there is reused; lstat refuses a symbolic link in its place. A new one
    // stays at mode 0700 or less until the chmod below.
    if (mkdir(home.c_str(), 0700) != 0 &&
        !(errno == EEXIST && lstat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return failed("make the home directory", home);
    if (chmod(home.c_str(), home_mode) != 0)
        return failed("set the mode of", home);
    if (!give(o, home) || !write_profile(o, cls, home, prof_mode))
        return false;
    return write_file(o, sys_path("/usr/spool/mail/" + o.user), "", mail_mode, true);
}

} // namespace

int useshell_main(int argc, char **argv) {
    if (argc < 6 || std::strcmp(argv[1], "-t") != 0 || std::strcmp(argv[4], "--") != 0)
        return usage();
    char *end = nullptr;
    long fd = std::strtol(argv[2], &end, 10);
    // F_GETFL fails on a closed descriptor; "3x" or an empty string fails the parse and gives the
    // same -1.
    int fl = *argv[2] && !*end && fd >= 0 && fd < 1024 ? fcntl(static_cast<int>(fd), F_GETFL) : -1;
    if (fl < 0 || (fl & O_ACCMODE) == O_WRONLY) {
        std::fprintf(stderr, "useshell: %s is not a descriptor open for reading\n", argv[2]);
        return 2;
    }
    const std::string op = argv[3];
    // Operands start after "--": -c has seven, so operands 4 to 6 are its modes, while -s has five
    // and only operand 4 is one.
    char **a = argv + 5;
    const int n = argc - 5;
    int rc = 1;
    if (op == "-r" && n == 3) {
        if (!acceptable_name(argv[0], a[0]) || !acceptable_home(a[1]) || !acceptable_home(a[2]))
            return 2;
        // The command line puts the new home before the old one, so the operands are swapped for
        // the rename.
        rc = host_rename(a[2], a[1]) == 0 ? 0 : (failed("move the home to", sys_path(a[1])), 1);
    } else if ((op == "-c" && n == 7) || (op == "-s" && n == 5)) {
        if (!acceptable_class(a[0]) || !acceptable_name(argv[0], a[1]) || !acceptable_home(a[3]))
            return 2;
        auto gid = record_id(a[2]);
        std::vector<std::optional<mode_t>> modes;
        for (int i = 4; i < n; ++i)
            modes.push_back(mode_of(a[i]));
        // Both forms carry at least one mode, so the loop always runs and tests `gid` before it is
        // dereferenced below.
        for (auto &m : modes)
            if (!m || !gid)
                return usage();
        owner o{a[1], pw_nametoid(a[1]), static_cast<gid_t>(*gid)};
        const std::string home = sys_path(a[3]);
        bool ok = op == "-c" ? create_home(o, a[0], home, *modes[0], *modes[1], *modes[2])
                             : write_profile(o, a[0], home, *modes[0]);
        rc = ok ? 0 : 1;
    } else {
        return usage();
    }
    log_command(argc, argv, rc == 0 ? "done" : "failed");
    return rc;
}

int zeroexit_main(int argc, char **argv) {
    if (argc < 3 || std::strcmp(argv[1], "-c") != 0) {
        std::fprintf(stderr, "usage: zeroexit -c COMMAND [ARGUMENT ...]\n");
        return 0;
    }
    // Flushed so that output already buffered comes before the command's.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        const std::string path = exec_path(argv[2]);
        execv(path.c_str(), argv + 2);
        std::fprintf(stderr, "zeroexit: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; retrying keeps this process from ending before the command
    // does.
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid < 0)
        std::fprintf(stderr, "zeroexit: cannot start %s: %s\n", argv[2], std::strerror(errno));
    return 0;
}

int addxusers_main(int argc, char **argv) {
    std::vector<passwd_entry> accounts;
    if (!pw_read_file(sys_path("/etc/passwd"), accounts))
        return refuse_command(argc, argv, "cannot read /etc/passwd");
    std::vector<std::string> missing;
    // An account counts as missing when the protected database has no entry under its name; the
    // uid is only shown, not compared.
    for (const auto &a : accounts)
        if (!getprpwnam(a.name.c_str()))
            missing.push_back("  " + a.name +
                              (a.uid.known ? " (uid " + std::to_string(a.uid.value) + ")" : ""));
    if (missing.empty())
        missing.push_back("  none: every account has a protected password entry");
    return report_would(argc, argv, "make protected password entries for these accounts", missing);
}
