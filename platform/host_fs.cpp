/*
 * Turns each host path into a real one with sys_path() and passes it to the system call of the
 * same purpose. The stat calls and the walk then let show_device_placeholder adjust what the
 * caller sees. The walk also maps the other way: nftw reports real paths, and walk_entry turns
 * them back with host_path_of before calling the caller's function.
 */
#include "platform/host_fs.h"

#include "platform/device_placeholder.h"
#include "platform/sys_path.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {
// The system call is a parameter, so stat and lstat share the placeholder step. That step needs
// both the host path and the real one, and is skipped when the call fails.
int stat_shown(int (*call)(const char *, struct stat *), const std::string &host_path, struct stat *st) {
    std::string real = sys_path(host_path);
    if (call(real.c_str(), st) != 0)
        return -1;
    show_device_placeholder(host_path, real, *st);
    return 0;
}
} // namespace

int host_stat(const std::string &host_path, struct stat *st) {
    return stat_shown(stat, host_path, st);
}

int host_lstat(const std::string &host_path, struct stat *st) {
    return stat_shown(lstat, host_path, st);
}

int host_access(const std::string &host_path, int mode) {
    // Plain access() would test the real ids, which differ from the effective ones in a set-id
    // program.
    return faccessat(AT_FDCWD, sys_path(host_path).c_str(), mode, AT_EACCESS);
}

int host_open(const std::string &host_path, int flags, mode_t mode) {
    return open(sys_path(host_path).c_str(), flags, mode);
}

FILE *host_fopen(const std::string &host_path, const char *mode) {
    return std::fopen(sys_path(host_path).c_str(), mode);
}

DIR *host_opendir(const std::string &host_path) {
    return opendir(sys_path(host_path).c_str());
}

int host_mkdir(const std::string &host_path, mode_t mode) {
    return mkdir(sys_path(host_path).c_str(), mode);
}

int host_rmdir(const std::string &host_path) {
    return rmdir(sys_path(host_path).c_str());
}

int host_chmod(const std::string &host_path, mode_t mode) {
    return chmod(sys_path(host_path).c_str(), mode);
}

int host_chown(const std::string &host_path, uid_t uid, gid_t gid) {
    return chown(sys_path(host_path).c_str(), uid, gid);
}

int host_unlink(const std::string &host_path) {
    return unlink(sys_path(host_path).c_str());
}

int host_rename(const std::string &from, const std::string &to) {
    return rename(sys_path(from).c_str(), sys_path(to).c_str());
}

int host_link(const std::string &from, const std::string &to) {
    return link(sys_path(from).c_str(), sys_path(to).c_str());
}

int host_statvfs(const std::string &host_path, struct statvfs *st) {
    return statvfs(sys_path(host_path).c_str(), st);
}

namespace {
// nftw passes no context to its callback; a walk inside a walk saves and
// restores the outer one's.
struct walk_context {
    // Points at the caller's function, which must live until the walk returns.
    const host_walk_fn *fn;
    int depth;
    int result;
};
// One pointer a thread, so walks in different threads do not disturb each other.
thread_local walk_context *current_walk = nullptr;

int walk_entry(const char *real, const struct stat *st, int kind, struct FTW *where) {
    walk_context &w = *current_walk;
    std::string host = host_path_of(real);
    struct stat shown {};
    if (st != nullptr)
        shown = *st;
    if (kind == FTW_F)
        show_device_placeholder(host, real, shown);
    w.result = (*w.fn)(host, shown, kind);
    // nftw would return just FTW_STOP here, so the function's own result is kept in the context
    // for host_walk.
    if (w.result != 0)
        return FTW_STOP;
    // The directory itself has been reported by now; only its contents are skipped. With depth 1,
    // the top (level 0) is entered, while a directory at level 1 is shown but not opened. Depth 0
    // reports the top alone.
    return kind == FTW_D && where->level >= w.depth ? FTW_SKIP_SUBTREE : FTW_CONTINUE;
}
} // namespace

int host_walk(const std::string &host_path, const host_walk_fn &fn, int depth) {
    walk_context w{&fn, depth, 0};
    walk_context *outer = current_walk;
    current_walk = &w;
    // FTW_ACTIONRETVAL is what gives FTW_STOP and FTW_SKIP_SUBTREE their meaning; without it any
    // non-zero return would end the walk. The walk holds at most 16 directories open at once.
    int r = nftw(sys_path(host_path).c_str(), walk_entry, 16, FTW_PHYS | FTW_ACTIONRETVAL);
    // Restored before either return, so an outer walk on this thread goes on with its own context.
    current_walk = outer;
    if (r == -1)
        return -1;
    return w.result;
}
