// Pick lists read from the host's own tables: the accounts and groups, the
// terminals of /etc/ttys, the file systems of /etc/default/filesys and the
// archive devices of /etc/default/tar.
#pragma once

#include "shlib/syslist.h"

#include <optional>
#include <string>

// Every account (group) name of the host's database, in file order, from
// the platform's index, so a host of many accounts is not parsed again for
// each list.
void readusers(syslist &out);
void readgroups(syslist &out);
// The terminal names of /etc/ttys: each line two status characters, then
// the name.  A missing file is fatal class 4.
void readttys(syslist &out);

// The devices of /etc/default/filesys: the words "bdev=<device>" when the
// block-device flag is set, else "cdev=<device>", without the prefix; with
// the no-root flag "/dev/root" and "/dev/rroot" are left out.  0 when the
// file is missing, 1 otherwise.
int read_filesys(syslist &out);
void set_fs_blockdev(int on);
void set_fs_noroot(int on);

// The device of a line "archive<n>=<device> <blocking> <size>" of
// /etc/default/tar; nothing for another line.
std::optional<std::string> tar_archive_device(const std::string &line);
// The blocking and size /etc/default/tar gives for `device`: 1 when a line
// names it, else 0.
int tar_device_settings(const char *device, std::string &blocking, std::string &size);
