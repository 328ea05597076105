// The device assignment database, /etc/auth/system/devassign: one record a
// device, listing every /dev name through which it is reached.
//
//   key      type                                   flag
//   (header) text                                   DV_VALID (set on every stored entry)
//   device   text, repeated, in list order          DV_DEVICES (present when listed)
//   usage    mask of 0x1, 0x2 and 0x4               DV_USAGE
//   valid    "no" only: the entry reads as not valid (DV_VALID clear); never written
//
// A put of an entry without DV_VALID removes the device's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t DV_VALID = 0x1;
constexpr uint32_t DV_DEVICES = 0x2;
constexpr uint32_t DV_USAGE = 0x4;

// Every usage bit the database knows; the programs give them their meaning.
constexpr uint32_t DV_USAGE_BITS = 0x7;

struct dvag_entry {
    std::string name;
    std::vector<std::string> devices;
    uint32_t flags = 0;
    uint32_t usage = 0;
};

constexpr const char *device_assignment_path = "/etc/auth/system/devassign";

// The entry `name`, or null when there is none or the file has an error.
// The storage is overwritten by the next read: callers copy.
dvag_entry *getdvagnam(const char *name);
// Writes the entry as the record `name`, or removes the record when the
// entry lacks DV_VALID.  Non-zero on success.
int putdvagnam(const char *name, const dvag_entry *entry);
// A deep copy of `src` into `dst`, or into a new entry (the caller deletes
// it) when `dst` is null.  Null when `src` is null.
dvag_entry *copydvagent(const dvag_entry *src, dvag_entry *dst);

// The walk of every device, in file order.
void setdvagent();
dvag_entry *getdvagent();
void enddvagent();
