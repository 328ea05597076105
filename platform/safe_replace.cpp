/*
 * Writes a new version of a protected file beside the old one, then swaps the two. A caller takes
 * the names from make_transition_files, has create_file_securely make the empty new file, fills
 * it, and ends with replace_file. The new file's existence is the lock between writers, so a
 * failed creation must not leave it behind.
 */
#include "platform/safe_replace.h"

#include "platform/audit_records.h"
#include "platform/file_control.h"
#include "platform/file_replace.h"
#include "platform/sys_path.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view new_suffix = ".new";
constexpr time_t stale_after = 10 * 60;

// The length test comes first because the subtraction would wrap round when `s` is shorter than
// `tail`.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

int failed(int result, int error, const char *path, const char *purpose) {
    sa_audit_security_failure(14, result, error, path, purpose);
    return result;
}

// A transition file left by a writer that died holds the lock for ever;
// one old enough that no writer can still be at work is removed.
bool remove_if_stale(const std::string &real) {
    // lstat looks at the name itself, so a symbolic link counts as not regular and stays. A file
    // modified 599 seconds ago is kept, one of 600 seconds is removed.
    struct stat st {};
    if (lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || time(nullptr) - st.st_mtime < stale_after)
        return false;
    return unlink(real.c_str()) == 0;
}
} // namespace

int make_transition_files(const char *path, std::string *new_path, std::string *old_path) {
    if (!path || path[0] != '/' || ends_with(path, "/") || !new_path || !old_path)
        return 0;
    std::string p = sys_normalise(path);
    *new_path = p + std::string(new_suffix);
    *old_path = p + ".old";
    return 1;
}

int create_file_securely(const char *path, int flags, const char *purpose) {
    if (!path || path[0] != '/')
        return failed(CREATE_NONE, EINVAL, path, purpose);
    std::string controlled = path;
    if (flags & 2) {
        if (!ends_with(controlled, new_suffix))
            return failed(CREATE_NONE, EINVAL, path, purpose);
        // "/etc/passwd.new" has 15 characters; less the suffix's 4 it leaves "/etc/passwd" for the
        // lookup. The file created is still `path`.
        controlled.resize(controlled.size() - new_suffix.size());
    }
    const prfi_entry *found = getprfinam(controlled.c_str());
    if (!found || ((found->flags & FI_TYPE) && found->type != 'r'))
        return failed(CREATE_NONE, 0, path, purpose);
    prfi_entry entry = *found;
    mode_t mode = entry.flags & FI_MODE ? entry.mode & 07777 : 0600;

    std::string real = sys_path(path);
    int open_flags = O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
    // Mode 0600 keeps other users out until the owner and final mode are set below.
    int fd = open(real.c_str(), open_flags, 0600);
    // Tried once more only: if another writer creates the file in between, O_EXCL fails again and
    // the result is CREATE_OPEN.
    if (fd < 0 && errno == EEXIST && remove_if_stale(real))
        fd = open(real.c_str(), open_flags, 0600);
    if (fd < 0)
        return failed(CREATE_OPEN, errno, path, purpose);

    int result = CREATE_GOOD, error = 0;
    // An id of -1 makes fchown leave that owner or group as it is.
    uid_t uid = entry.flags & FI_OWNER ? entry.uid : static_cast<uid_t>(-1);
    gid_t gid = entry.flags & FI_GROUP ? entry.gid : static_cast<gid_t>(-1);
    // The owner first: a change of owner clears set-id bits.
    if (fchown(fd, uid, gid) != 0)
        result = CREATE_USER, error = errno;
    else if (fchmod(fd, mode) != 0)
        result = CREATE_MODE, error = errno;
    close(fd);
    if (result == CREATE_GOOD)
        return CREATE_GOOD;
    unlink(real.c_str()); // so it does not hold the lock
    return failed(result, error, path, purpose);
}

int replace_file(const char *new_path, const char *path, const char *old_path) {
    if (!new_path || !path || !old_path)
        return 0;
    std::string real_new = sys_path(new_path);
    int fd = open(real_new.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // The data must reach the disk before the names change, or a crash could leave an empty or
    // partial file under `path`.
    int rc = fsync(fd);
    close(fd);
    if (rc != 0)
        return 0;
    return move_into_place(real_new, sys_path(path), sys_path(old_path)) == 0;
}
