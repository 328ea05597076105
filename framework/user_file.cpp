// Writing a file the user named.  A replacement through a temporary file
// keeps the old file whole until the new one is complete, but it makes a new
// file: where that would lose the owner, the group or another hard link, or
// where the user may not write the directory, the file is written in place
// instead.  The old content is then kept in a private copy under /tmp while
// the file is rewritten, and written back over whatever a failed write
// changed; the copy is left behind only when even that fails.
#include "framework/user_file.h"

#include "platform/file_replace.h"
#include "platform/user_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string directory_of(const char *path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    return dir.empty() ? "." : dir.string();
}

// Writes `data` from the file's start; how many bytes reached it (all of
// them, or those before the write that failed).
size_t write_from_start(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool read_whole(int fd, std::string &out) {
    out.clear();
    char buf[8192];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

// A private copy of `content` under /tmp, synced; its name, or empty when
// it could not be made whole.
std::string keep_copy(std::string_view content) {
    std::string name = "/tmp/keepXXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    bool ok = write_all(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

user_write rewrite_in_place(int fd, std::string_view content) {
    std::string old;
    if (!read_whole(fd, old))
        return user_write::not_written;
    std::string copy = keep_copy(old);
    if (copy.empty())
        return user_write::not_written;
    size_t written = write_from_start(fd, content);
    if (written == content.size() && ftruncate(fd, static_cast<off_t>(content.size())) == 0 &&
        fsync(fd) == 0) {
        unlink(copy.c_str());
        return user_write::done;
    }
    // Only the bytes that reached the file differ from the old content, so
    // putting those back cannot run into the limit that stopped the write.
    std::string_view changed = std::string_view(old).substr(0, std::min(written, old.size()));
    if (write_from_start(fd, changed) == changed.size() && ftruncate(fd, static_cast<off_t>(old.size())) == 0)
        unlink(copy.c_str());
    return user_write::not_written;
}

user_write write_new_file(const char *path, std::string_view content, mode_t new_mode) {
    int fd = user_open(path, O_WRONLY | O_CREAT | O_EXCL, new_mode);
    if (fd < 0)
        return user_write::not_opened;
    bool ok = write_all(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        return user_write::done;
    unlink(path);
    return user_write::not_written;
}

// Replacement errors that say only that this file cannot be replaced so.
bool replacement_refused(int err) {
    return err == EPERM || err == EACCES || err == EMLINK;
}

} // namespace

user_write user_file_replace(const char *path, std::string_view content, mode_t new_mode) {
    if (!path || !*path)
        return user_write::not_opened;
    // Opened for reading and writing with the user's rights: the proof that
    // the user may write it, and the way in for a rewrite in place.
    int fd = user_open(path, O_RDWR, 0);
    if (fd < 0)
        return errno == ENOENT ? write_new_file(path, content, new_mode) : user_write::not_opened;
    struct stat st;
    user_write result = user_write::not_written;
    if (fstat(fd, &st) == 0) {
        // access() asks with the real ids, as the open did.
        bool replaceable = st.st_nlink == 1 && access(directory_of(path).c_str(), W_OK | X_OK) == 0;
        ReplaceOptions options;
        options.refuse_multiple_links = true;
        int err = replaceable ? replace_file_contents(path, content, options) : EPERM;
        if (err == 0)
            result = user_write::done;
        else if (replacement_refused(err))
            result = rewrite_in_place(fd, content);
    }
    close(fd);
    return result;
}

user_write user_file_append(const char *path, std::string_view content, mode_t new_mode) {
    int fd = user_open(path, O_WRONLY | O_APPEND | O_CREAT, new_mode);
    if (fd < 0)
        return user_write::not_opened;
    struct stat st;
    user_write result = user_write::not_written;
    if (fstat(fd, &st) == 0) {
        if (write_all(fd, content))
            result = user_write::done;
        else if (ftruncate(fd, st.st_size) != 0) {
            // Nothing more can be done: the failure is reported all the same.
        }
    }
    if (close(fd) != 0 && result == user_write::done)
        result = user_write::not_written;
    return result;
}

FILE *user_log_open(const char *path) {
    int fd = user_open_owned(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, "w");
    if (!fp)
        close(fd);
    return fp;
}
