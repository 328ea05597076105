/*
 * Answers questions about host paths by asking host_stat for the file type and host_access for the
 * permission, and converts between raw and block device names by editing the last path component.
 * The device tests go through host_kind, where a path that cannot be examined simply does not
 * match. The word-list checks split their text at white space and take a null text as an empty
 * one.
 */
#include "shlib/file_checks.h"

#include "platform/host_fs.h"

#include <sys/stat.h>

#include <sstream>
#include <vector>

namespace {

bool host_kind(const std::string &path, mode_t type) {
    struct stat st;
    return host_stat(path, &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// Where the last path component begins.
std::string::size_type last_component(const std::string &path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The blank-separated words of a text.
std::vector<std::string> words_of(const char *text) {
    std::vector<std::string> words;
    std::istringstream in(text ? text : "");
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

int is_dir(const char *path, int mode) {
    struct stat st;
    return path && host_stat(path, &st) == 0 && S_ISDIR(st.st_mode) && host_access(path, mode) == 0;
}

int is_file(const char *path, int mode) {
    struct stat st;
    if (!path || host_stat(path, &st) != 0)
        return 0;
    mode_t type = st.st_mode & S_IFMT;
    return (type == S_IFREG || type == 0) && host_access(path, mode) == 0;
}

int is_device(const char *path, const char *kind) {
    if (!path || !kind)
        return 0;
    if (kind[0] == 'b')
        return host_kind(path, S_IFBLK);
    if (kind[0] == 'c')
        return host_kind(path, S_IFCHR);
    return 0;
}

int files_permit(const char *const *paths, char letter) {
    mode_t owner_bit = letter == 'e' ? S_IXUSR : letter == 'r' ? S_IRUSR : letter == 'w' ? S_IWUSR : 0;
    if (!owner_bit || !paths || !*paths)
        return 0;
    // The same permission for the group and for others lies 3 and 6 bits
    // lower.
    mode_t any = owner_bit | owner_bit >> 3 | owner_bit >> 6;
    // For 'r' the mask is 0400 | 0040 | 0004 = 0444, so a file of mode 0040 passes. Only mode bits
    // are read here; whether the caller itself has that access is not asked.
    for (const char *const *p = paths; *p; ++p) {
        struct stat st;
        if (host_stat(*p, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & any))
            return 0;
    }
    return 1;
}

int words_accessible(const char *text, int mode, std::string &failed) {
    failed.clear();
    // A text without words leaves `failed` empty and so gives 1.
    for (const std::string &w : words_of(text))
        if (host_access(w, mode) != 0)
            failed += w + " ";
    return failed.empty();
}

int words_are_devices(const char *text) {
    for (const std::string &w : words_of(text))
        if (!host_kind(w, S_IFBLK) && !host_kind(w, S_IFCHR))
            return 0;
    return 1;
}

int raw_to_block(std::string &dst, const char *src) {
    dst = src ? src : "";
    if (host_kind(dst, S_IFBLK))
        return 0;
    auto at = last_component(dst);
    // `at` equals the size for an empty name or one ending in a slash, so the test must come
    // before dst[at]. In "/dev/rfd0" `at` is 5, and dropping that 'r' gives "/dev/fd0".
    if (at >= dst.size() || dst[at] != 'r')
        return 0;
    std::string block = dst.substr(0, at) + dst.substr(at + 1);
    if (!host_kind(block, S_IFBLK))
        return 0;
    dst = block;
    return 1;
}

int block_to_raw(std::string &dst, const char *src) {
    dst = src ? src : "";
    if (host_kind(dst, S_IFCHR))
        return 0;
    auto at = last_component(dst);
    if (at >= dst.size())
        return 0;
    // "/dev/fd0" becomes "/dev/rfd0"; `dst` keeps the typed name until the new one has proved to
    // be a character device.
    std::string raw = dst.substr(0, at) + "r" + dst.substr(at);
    if (!host_kind(raw, S_IFCHR))
        return 0;
    dst = raw;
    return 1;
}
