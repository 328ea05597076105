// The host root and the re-rooting of host paths.  The root is read once; a
// PLATFORM_ROOT that is not an existing directory named by an absolute path
// ends the program at once rather than letting it touch the real host.
#include "platform/sys_path.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {
std::optional<std::string> g_root;

std::string read_root() {
    const char *env = std::getenv("PLATFORM_ROOT");
    if (env == nullptr || *env == '\0')
        return "";
    struct stat st {};
    char *real = nullptr;
    if (env[0] != '/' || stat(env, &st) != 0 || !S_ISDIR(st.st_mode) ||
        (real = realpath(env, nullptr)) == nullptr) {
        std::fprintf(stderr, "PLATFORM_ROOT must name an existing directory by its absolute path: %s\n", env);
        std::exit(1);
    }
    // Resolved once, so that a prefix test on a real path (host_path_of) and
    // the paths handed to other programs agree with what the kernel sees.
    std::string root = sys_normalise(real);
    std::free(real);
    return root == "/" ? "" : root;
}
} // namespace

std::string sys_normalise(std::string_view host_path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= host_path.size()) {
        size_t j = host_path.find('/', i);
        if (j == std::string_view::npos)
            j = host_path.size();
        std::string_view part = host_path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (auto p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

const std::string &sys_root() {
    if (!g_root)
        g_root = read_root();
    return *g_root;
}

void sys_root_reset() {
    g_root.reset();
}

std::string sys_path(std::string_view host_path) {
    if (host_path.empty() || host_path[0] != '/')
        return std::string(host_path);
    std::string norm = sys_normalise(host_path);
    const std::string &root = sys_root();
    if (root.empty())
        return norm;
    return norm == "/" ? root : root + norm;
}

std::string host_path_of(std::string_view real_path) {
    const std::string &root = sys_root();
    if (root.empty() || real_path.substr(0, root.size()) != root)
        return std::string(real_path);
    if (real_path.size() == root.size())
        return "/";
    if (real_path[root.size()] != '/')
        return std::string(real_path);
    return std::string(real_path.substr(root.size()));
}
