// Device placeholders: under a sample host root, a special file of the
// host's /dev is a small regular file that says what device it stands for,
// so tests and the sample host get terminals, tapes and disks with chosen
// numbers without mknod or root.
//
// The first line is "#!platform-device <c|b> <major> <minor>"; a later line
// "dtype=<code>" names the archive type a device holds.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

struct device_placeholder {
    bool block = false; // 'b': a block device, else a character device
    unsigned major = 0;
    unsigned minor = 0;
    std::optional<int> dtype;
};

// Largest file that can be a placeholder.
constexpr off_t device_placeholder_max = 4096;

// The placeholder in the regular file `real_path`, or nullopt when it is
// none (wrong first line, too large, unreadable).
std::optional<device_placeholder> read_device_placeholder(const std::string &real_path);

// Turns `st`, the stat of the host path `host_path` (at `real_path`), into
// the placeholder's special file: only under a host root other than "/",
// only inside the host's /dev, and only for a regular file that is one.
// The permission bits stay the file's; the size becomes 0.
void show_device_placeholder(const std::string &host_path, const std::string &real_path, struct stat &st);
