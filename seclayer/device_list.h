// The device special files under /dev, found by one walk on first use and
// kept: what the device choosers and the device-assignment screens list.
#pragma once

#include <sys/types.h>

#include <string>

struct plist;

struct dev_entry {
    std::string name; // the host path, as the walk gives it
    mode_t type;      // S_IFCHR or S_IFBLK
    dev_t device;
};

// A new string list of the names of the device files of `type` (S_IFCHR,
// S_IFBLK, or -1 for both) and device number `device` (-1 for any), in the
// reverse of the walk's order; null for another type, no devices found, or
// no memory.
plist *dev_list(long type, long long device);
// Forgets the table, so the next call walks /dev again.
void dev_table_release();
