/*
 * Keeps the host's mount table as plain text and edits it whole: a change reads the rows into
 * mount_line records, adds or drops some, and replaces the file in one step. mount_main,
 * umount_main and mnt_main check their arguments and then meet in add_mount and remove_mount,
 * which refuse a request that does not fit the table and log the outcome of the write. mnt_main
 * first looks up the device in a second file, which is only read here. Listing changes nothing.
 */
#include "platform/mount_commands.h"

#include "platform/file_replace.h"
#include "platform/host_fs.h"
#include "platform/substitute.h"
#include "platform/sys_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr const char *mnttab_path = "/etc/mnttab";
constexpr const char *filesys_path = "/etc/default/filesys";

// The members stand in the column order of the table, and the brace initialisers in mount_main and
// mnt_main rely on that order. The time stays text, so a row that is read and written back keeps
// it unchanged.
struct mount_line {
    std::string resource, point, type, options, time;
};

// A file that cannot be opened gives no lines, so a missing table reads as an empty one.
std::vector<std::string> lines_of(const std::string &host_path) {
    std::ifstream in(sys_path(host_path));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<mount_line> read_mounts() {
    std::vector<mount_line> out;
    for (const auto &line : lines_of(mnttab_path)) {
        std::istringstream words(line);
        mount_line m;
        // A row needs at least its resource and mount point; a blank or one-word line is skipped.
        // Missing later words leave their members empty.
        if (words >> m.resource >> m.point) {
            words >> m.type >> m.options >> m.time;
            out.push_back(m);
        }
    }
    return out;
}

int write_mounts(char **argv, const std::vector<mount_line> &mounts) {
    std::string text;
    for (const auto &m : mounts)
        text += m.resource + " " + m.point + " " + m.type + " " + m.options + " " + m.time + "\n";
    // The replacement returns an errno value, zero for success, which becomes exit status 1 or 0
    // here.
    if (int e = replace_file_contents(sys_path(mnttab_path), text)) {
        std::fprintf(stderr, "%s: cannot rewrite %s: %s\n", argv[0], mnttab_path, std::strerror(e));
        return 1;
    }
    return 0;
}

// A name matches in either column, so callers need not know whether they hold a resource or a
// mount point.
bool mounted(const std::vector<mount_line> &mounts, const std::string &name) {
    for (const auto &m : mounts)
        if (m.resource == name || m.point == name)
            return true;
    return false;
}

int add_mount(int argc, char **argv, const mount_line &m) {
    struct stat st {};
    if (host_stat(m.point, &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse_command(argc, argv, m.point + ": no such directory");
    auto mounts = read_mounts();
    // Neither name may occur in the table yet. With "/dev/u /u" mounted, both /dev/u on /v and
    // /dev/w on /u are refused.
    if (mounted(mounts, m.resource) || mounted(mounts, m.point))
        return refuse_command(argc, argv, m.resource + " or " + m.point + " is mounted already");
    mounts.push_back(m);
    int rc = write_mounts(argv, mounts);
    log_command(argc, argv, rc ? "failed" : "done");
    return rc;
}

int remove_mount(int argc, char **argv, const std::string &name) {
    auto mounts = read_mounts();
    std::vector<mount_line> kept;
    for (const auto &m : mounts)
        if (m.resource != name && m.point != name)
            kept.push_back(m);
    // An unchanged count means that no row matched; the command is refused before the table is
    // written.
    if (kept.size() == mounts.size())
        return refuse_command(argc, argv, name + " is not mounted");
    int rc = write_mounts(argv, kept);
    log_command(argc, argv, rc ? "failed" : "done");
    return rc;
}

// Seconds since the epoch in decimal, the form that list_mounts turns back into a date.
std::string now_text() {
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}

// The block device of the /etc/default/filesys entry whose mount directory
// is `dir`.  Entries are logical lines of key=value words; a backslash at the
// end of a line joins the next one.
std::optional<std::string> filesys_device(const std::string &dir) {
    std::string entry;
    for (auto line : lines_of(filesys_path)) {
        if (!line.empty() && line.back() == '\\') {
            // The backslash becomes a blank, so the last word of this line and the first of the
            // next stay apart.
            entry += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        entry += line;
        std::istringstream words(entry);
        // The stream holds its own copy, so the entry can be emptied at once for the next logical
        // line.
        entry.clear();
        std::string word, bdev, mountdir;
        while (words >> word) {
            if (word.rfind("bdev=", 0) == 0)
                bdev = word.substr(5);
            else if (word.rfind("mountdir=", 0) == 0)
                mountdir = word.substr(9);
        }
        // Tested only after the whole entry is read, since the two keys may come in either order.
        // An entry without a bdev is passed over.
        if (!bdev.empty() && mountdir == dir)
            return bdev;
    }
    return std::nullopt;
}

int list_mounts() {
    for (const auto &m : read_mounts()) {
        char date[64] = "";
        // Text that is no number converts to 0 and shows as the epoch.
        time_t t = std::strtoll(m.time.c_str(), nullptr, 10);
        std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&t));
        std::printf("%s on %s %s on %s\n", m.point.c_str(), m.resource.c_str(),
                    m.options == "ro" ? "read only" : "read/write", date);
    }
    return 0;
}
} // namespace

int mount_main(int argc, char **argv) {
    if (argc == 1)
        return list_mounts();
    // The defaults are filled in first, and the options below overwrite them.
    mount_line m{"", "", "HTFS", "rw", now_text()};
    int i = 1;
    // Stops at the first word without a dash, so options must come before the resource. An -f
    // without an acceptable type after it ends as a bad option.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "-r") == 0)
            m.options = "ro";
        else if (std::strcmp(argv[i], "-f") == 0 && i + 1 < argc && acceptable_name(argv[0], argv[i + 1]))
            m.type = argv[++i];
        else
            return refuse_command(argc, argv, std::string("bad option ") + argv[i], 2);
    }
    if (argc - i != 2)
        return refuse_command(argc, argv, "usage: mount [-f TYPE] [-r] RESOURCE DIRECTORY", 2);
    m.resource = argv[i];
    if (argv[i + 1][0] != '/')
        return refuse_command(argc, argv, std::string("not an absolute directory: ") + argv[i + 1], 2);
    m.point = host_path_of(substitute_path(argv[i + 1]));
    return add_mount(argc, argv, m);
}

int umount_main(int argc, char **argv) {
    if (argc != 2 || !acceptable_name(argv[0], argv[1]))
        return refuse_command(argc, argv, "usage: umount NAME", 2);
    return remove_mount(argc, argv, argv[1]);
}

int mnt_main(int argc, char **argv) {
    const bool unmount = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    // The count is tested first, so the last argument is looked at only when there is one after
    // the command name.
    if (!(argc == 2 || unmount) || argv[argc - 1][0] != '/')
        return refuse_command(argc, argv, "usage: mnt [-u] DIRECTORY", 2);
    const std::string dir = host_path_of(substitute_path(argv[argc - 1]));
    // The lookup is needed for -u as well: a directory without an entry in the file is refused
    // even when it is mounted.
    auto device = filesys_device(dir);
    if (!device)
        return refuse_command(argc, argv,
                              "no file system has the mount directory " + dir + " in " + filesys_path);
    if (unmount)
        return remove_mount(argc, argv, dir);
    return add_mount(argc, argv, {*device, dir, "HTFS", "rw", now_text()});
}
