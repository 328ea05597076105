/*
 * Fills pick lists with users, groups, terminals and file-system devices, and looks up archive
 * devices in the tar defaults. Names come from the user database or from files under /etc read
 * line by line, and each list gets a width of its longest name plus 6. Two switches shared through
 * this file's state steer read_filesys, so they must be set before it is called and stay set for
 * later calls. A terminal file that cannot be opened is fatal, while the file-system and tar
 * readers return 0.
 */
#include "shlib/system_lists.h"

#include "shlib/fatal_error.h"

#include "platform/host_fs.h"
#include "platform/user_db.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// With both switches at their initial false, read_filesys takes the "cdev=" entries and keeps the
// root devices.
bool block_devices = false;
bool leave_out_root = false;

using file_ptr = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

file_ptr open_host(const char *host_path) {
    // unique_ptr does not call fclose on a null pointer, so callers can simply test the result
    // after a failed open.
    return file_ptr(host_fopen(host_path, "r"), std::fclose);
}

bool read_line(std::FILE *fp, std::string &line) {
    line.clear();
    int c;
    while ((c = std::getc(fp)) != EOF && c != '\n')
        line += static_cast<char>(c);
    // An empty line returns true with empty text; false comes only when the file ends with nothing
    // more read, so a last line without a newline is still delivered.
    return c != EOF || !line.empty();
}

void set_names(syslist &out, std::vector<std::string> names) {
    out.items = std::move(names);
    size_t longest = 0;
    for (const auto &n : out.items)
        longest = std::max(longest, n.size());
    out.width = static_cast<int>(longest) + 6;
}

// The fields of an "archive" line: "archive<n>=" and then the words after it.
std::vector<std::string> archive_fields(const std::string &line) {
    if (line.compare(0, 7, "archive") != 0)
        return {};
    size_t p = 7;
    size_t digits = p;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p])))
        ++p;
    // At least one digit and then '=' must follow "archive" directly. "archive3=/dev/x 10 1440"
    // gives the words "/dev/x", "10" and "1440"; other lines give no words.
    if (p == digits || p >= line.size() || line[p] != '=')
        return {};
    while (p < line.size() && line[p] == '=')
        ++p;
    std::istringstream in(line.substr(p));
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

void readusers(syslist &out) {
    set_names(out, pw_names());
}

void readgroups(syslist &out) {
    set_names(out, gr_names());
}

void readttys(syslist &out) {
    file_ptr fp = open_host("/etc/ttys");
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, " readttys() ");
    std::vector<std::string> names;
    for (std::string line; read_line(fp.get(), line);) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos)
            continue;
        // Two status characters, which may run straight into the name.
        size_t status_end = p;
        // Stopping at white space covers a single status character: "1mtty01" and "1 tty01" both
        // give "tty01".
        while (status_end < line.size() && status_end < p + 2 &&
               !std::isspace(static_cast<unsigned char>(line[status_end])))
            ++status_end;
        std::istringstream rest(line.substr(status_end));
        if (std::string name; rest >> name)
            names.push_back(name);
    }
    set_names(out, std::move(names));
}

int read_filesys(syslist &out) {
    // Cleared before the open, so a return of 0 leaves an empty list of width 0 and no names from
    // an earlier call.
    syslist_clear(out);
    file_ptr fp = open_host("/etc/default/filesys");
    if (!fp)
        return 0;
    const std::string prefix = block_devices ? "bdev=" : "cdev=";
    size_t longest = 0;
    for (std::string line; read_line(fp.get(), line);) {
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            if (word.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string device = word.substr(prefix.size());
            // A backslash at the end of a line continues the entry on the
            // next one; it is no part of the device name.
            if (!device.empty() && device.back() == '\\')
                device.pop_back();
            // Measured before the root devices are left out, so the width is the same with either
            // setting of that switch.
            longest = std::max(longest, device.size());
            // This must follow the removal of the backslash, or a root entry at the end of a
            // continued line would not match.
            if (leave_out_root && (device == "/dev/root" || device == "/dev/rroot"))
                continue;
            out.items.push_back(device);
        }
    }
    out.width = static_cast<int>(longest) + 6;
    return 1;
}

void set_fs_blockdev(int on) {
    block_devices = on != 0;
}

void set_fs_noroot(int on) {
    leave_out_root = on != 0;
}

std::optional<std::string> tar_archive_device(const std::string &line) {
    std::vector<std::string> fields = archive_fields(line);
    if (fields.empty())
        return std::nullopt;
    return fields.front();
}

int tar_device_settings(const char *device, std::string &blocking, std::string &size) {
    file_ptr fp = open_host("/etc/default/tar");
    if (!fp || !device)
        return 0;
    for (std::string line; read_line(fp.get(), line);) {
        std::vector<std::string> fields = archive_fields(line);
        // The first line whose device matches exactly wins, and a line with fewer than three words
        // is passed over. `blocking` and `size` keep their old values when 0 is returned.
        if (fields.size() >= 3 && fields[0] == device) {
            blocking = fields[1];
            size = fields[2];
            return 1;
        }
    }
    return 0;
}
