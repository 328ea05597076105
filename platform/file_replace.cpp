// Whole-file replacement through a temporary file and rename(2).
#include "platform/file_replace.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string &path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// After the rename the directory entry itself should reach the disk, or a
// crash can bring back the old name.  The new content is in place by then,
// so a directory that cannot be synced is no failure of the replacement.
void sync_directory(const std::string &dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Gives the new file the old one's owner, group and mode.  The owner comes
// first: chown clears set-id bits, so the mode must follow it.
int carry_over_attributes(int fd, const struct stat &old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        return errno;
    if (fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return 0;
}

int keep_backup(const std::string &path, const std::string &backup) {
    if (unlink(backup.c_str()) != 0 && errno != ENOENT)
        return errno;
    if (link(path.c_str(), backup.c_str()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

} // namespace

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int replace_file_with(const std::string &path, const std::function<bool(int fd)> &write_body,
                      const ReplaceOptions &options) {
    struct stat old {};
    bool exists = lstat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists) {
        if (S_ISLNK(old.st_mode))
            return ELOOP;
        if (!S_ISREG(old.st_mode))
            return EINVAL;
        if (options.refuse_multiple_links && old.st_nlink > 1)
            return EMLINK;
    }

    std::string dir = directory_of(path);
    auto slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;

    int rc = 0;
    errno = 0;
    if (!write_body(fd))
        rc = errno ? errno : EIO;
    if (rc == 0)
        rc = exists ? carry_over_attributes(fd, old)
                    : (fchmod(fd, options.new_file_mode & 07777) == 0 ? 0 : errno);
    if (rc == 0 && fsync(fd) != 0)
        rc = errno;
    if (close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc == 0)
        rc = move_into_place(tmp, path, exists ? options.backup_path : "");
    if (rc != 0)
        unlink(tmp.c_str());
    return rc;
}

int move_into_place(const std::string &tmp, const std::string &path, const std::string &backup) {
    if (!backup.empty())
        if (int rc = keep_backup(path, backup))
            return rc;
    if (rename(tmp.c_str(), path.c_str()) != 0)
        return errno;
    sync_directory(directory_of(path));
    return 0;
}

int replace_file_contents(const std::string &path, std::string_view content, const ReplaceOptions &options) {
    return replace_file_with(
        path, [content](int fd) { return write_all(fd, content); }, options);
}
