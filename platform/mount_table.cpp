// Linux keeps its mounts in /proc/self/mounts with octal escapes for blanks;
// the sample host's table is plain words (platform/mount_commands.h).
#include "platform/mount_table.h"

#include "platform/sys_path.h"

#include <mntent.h>

#include <fstream>
#include <sstream>

namespace {

constexpr size_t POINT_MAX = 255;

// Turns an empty or overlong mount point into nothing, for both tables.
std::optional<std::string> fit(const std::string &point) {
    if (point.empty() || point.size() > POINT_MAX)
        return std::nullopt;
    return point;
}

// getmntent_r decodes the octal escapes, so the resource is compared with the plain name.
std::optional<std::string> machine_mount_point(const std::string &resource) {
    FILE *table = setmntent("/proc/self/mounts", "r");
    if (!table)
        return std::nullopt;
    std::optional<std::string> found;
    mntent entry{};
    // The strings of the entry lie in this buffer and the next call overwrites them; fit makes a
    // copy in time.
    char buf[4096];
    while (!found && getmntent_r(table, &entry, buf, sizeof buf))
        if (resource == entry.mnt_fsname)
            found = fit(entry.mnt_dir);
    endmntent(table);
    return found;
}

} // namespace

std::optional<std::string> mount_point_of(const std::string &resource) {
    // An empty root stands for "/", where the machine's own mounts are asked.
    if (sys_root().empty())
        return machine_mount_point(resource);
    std::ifstream in(sys_path("/etc/mnttab"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string res, point;
        // The first row that names the resource decides, even when its point does not fit.
        if (words >> res >> point && res == resource)
            return fit(point);
    }
    return std::nullopt;
}
