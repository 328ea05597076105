#include "shlib/file_checks.h"

#include "platform/host_fs.h"

#include <sys/stat.h>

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

int raw_to_block(std::string &dst, const char *src) {
    dst = src ? src : "";
    if (host_kind(dst, S_IFBLK))
        return 0;
    auto at = last_component(dst);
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
    std::string raw = dst.substr(0, at) + "r" + dst.substr(at);
    if (!host_kind(raw, S_IFCHR))
        return 0;
    dst = raw;
    return 1;
}
