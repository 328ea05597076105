// The terminal control database, /etc/auth/system/ttys: one record a
// terminal, named by its device name without "/dev/" (at most 11
// characters).  An entry carries the terminal's own values and, beside them,
// the System Defaults' terminal part, each with a flag word.
//
//   key               type         flag
//   (header)          text <= 11   TC_NAME
//   last_login_uid    id           TC_SUCC_UID
//   last_login        time         TC_SUCC_TIME
//   last_bad_uid      id           TC_FAIL_UID
//   last_bad_login    time         TC_FAIL_TIME
//   last_logout_uid   id           TC_OUT_UID
//   last_logout       time         TC_OUT_TIME
//   bad_logins        0..65535     TC_FAILURES
//   max_tries         0..65535     TC_MAXTRIES
//   delay             int          TC_DELAY
//   locked            bool         TC_LOCK
//   timeout           0..65535     TC_TIMEOUT
//   valid             "no" only: the entry reads as not valid (TC_NAME clear); never written
//
// A put of an entry without TC_NAME removes the terminal's record.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/entry_fields.h"

constexpr uint32_t TC_NAME = 0x1;
constexpr uint32_t TC_SUCC_UID = 0x2;
constexpr uint32_t TC_SUCC_TIME = 0x4;
constexpr uint32_t TC_FAIL_UID = 0x8;
constexpr uint32_t TC_FAIL_TIME = 0x10;
constexpr uint32_t TC_OUT_UID = 0x20;
constexpr uint32_t TC_OUT_TIME = 0x40;
constexpr uint32_t TC_FAILURES = 0x80;
constexpr uint32_t TC_MAXTRIES = 0x100;
constexpr uint32_t TC_DELAY = 0x200;
constexpr uint32_t TC_LOCK = 0x800;
constexpr uint32_t TC_TIMEOUT = 0x1000;

constexpr size_t PRTC_NAME_MAX = 11;

struct tc_fields {
    std::string name;
    uid_t last_login_uid = 0;
    time_t last_login = 0;
    uid_t last_bad_uid = 0;
    time_t last_bad_login = 0;
    uid_t last_logout_uid = 0;
    time_t last_logout = 0;
    uint16_t bad_logins = 0;
    uint16_t max_tries = 0;
    long delay = 0;
    bool locked = false;
    uint16_t timeout = 0;
};

using tc_flags = uint32_t;

struct prtc_entry {
    tc_fields own;
    tc_flags own_flags = 0;
    tc_fields dflt; // the System Defaults' terminal part, filled on every read
    tc_flags dflt_flags = 0;
};

// The entry of the terminal `name`, or null when it has none or the file has
// an error.  The storage is overwritten by the next read: callers copy.
prtc_entry *getprtcnam(const char *name);
// Writes the terminal's own part, or removes its record when the entry lacks
// TC_NAME.  Non-zero on success; 0 for a name longer than 11 characters or
// a file with an error.
int putprtcnam(const char *name, const prtc_entry *entry);

// The walk of every terminal, in file order.
void setprtcent();
prtc_entry *getprtcent();
void endprtcent();

constexpr const char *terminal_control_path = "/etc/auth/system/ttys";
