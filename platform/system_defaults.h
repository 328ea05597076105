// The System Defaults database, /etc/auth/system/default, record [default]:
// the values every account and terminal takes where it sets none of its own.
//
//   the password part: the keys of the protected password entry
//       (protected_password.h) with their PW1_/PW2_ flags;
//   the terminal part: tty_max_tries (0..65535, TC_MAXTRIES), tty_delay
//       (int, TC_DELAY), tty_timeout (0..65535, TC_TIMEOUT), tty_locked
//       (bool, TC_LOCK);
//   the system part: sys_setting1 (bool, SYS_SETTING1), sys_setting2 (bool,
//       SYS_SETTING2), sys_length (0..65535, SYS_LENGTH).
//
// In override mode (security_db.h) a line with an error is skipped and
// logged instead of making the whole file unreadable.
#pragma once

#include <cstdint>
#include <string>

#include "platform/protected_password.h"
#include "platform/security_db.h" // set_override_mode
#include "platform/terminal_control.h"

constexpr uint32_t SYS_SETTING1 = 0x1;
constexpr uint32_t SYS_SETTING2 = 0x2;
constexpr uint32_t SYS_LENGTH = 0x4;

struct sys_fields {
    bool setting1 = false;
    bool setting2 = false;
    uint16_t length = 0;
};

struct prdf_entry {
    std::string name;
    pw_fields pw;
    pw_flags pw_flg;
    tc_fields tc;
    tc_flags tc_flg = 0;
    sys_fields sys;
    uint32_t sys_flg = 0;
};

constexpr const char *system_defaults_path = "/etc/auth/system/default";

// The entry `name` ("default"), or null when it is missing or the file has
// an error.  The storage is overwritten by the next read: callers copy.
prdf_entry *getprdfnam(const char *name);
// Writes the whole entry as the record `name`.  Non-zero on success.
int putprdfnam(const char *name, const prdf_entry *entry);
// Start and end of a use of the database: setprdfent forgets the entry read
// so far, endprdfent releases it.
void setprdfent();
void endprdfent();

// Reads "default" for the two readers below: 1 when it is readable, else 0.
int agetdefault();
// Copy the password or terminal part of the entry agetdefault read (cleared
// when it read none).
void read_pw_fields(pw_fields *fields, pw_flags *flags);
void read_tc_fields(tc_fields *fields, tc_flags *flags);
