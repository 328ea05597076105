// The protected password database: one file for each account,
// /tcb/files/auth/<c>/<name> (c the name's first character), holding the
// record [<name>].  An entry carries the account's own fields and, beside
// them, the System Defaults' password part, each with flag words saying
// which fields are set: a field whose flag is clear takes the default.
//
//   key               type                             flag
//   (header)          text, at most 32                 PW1_NAME (always set on a stored entry)
//   uid               id                               PW1_UID
//   password          text ("*" and "" are values)     PW1_PASSWORD
//   owner             text, at most 32                 PW1_OWNER
//   type              mask: bit 0 root, 1 oper, 2 sso, 3 admin, 4 pseudo, 5 general, 6 retired
//                                                      PW1_TYPE
//   pw_changer        id                               PW1_PWCHANGER
//   nice              int                              PW1_NICE
//   cmd_auths         mask of authorisation bits       PW1_CMDAUTHS
//   kernel_privs      mask of sys_priv bits            PW1_KPRIVS
//   audit_control     mask (20 classes)                PW1_AUDITCTL
//   audit_disp        mask (20 classes)                PW1_AUDITDISP
//   min_change        span (seconds)                   PW1_MINCHANGE
//   max_pw_len        int                              PW1_MAXLEN
//   expire            span                             PW1_EXPIRE
//   lifetime          span                             PW1_LIFETIME
//   last_change       time (0: a change is forced)     PW1_LASTCHANGE
//   last_bad_change   time                             PW1_LASTBADCHANGE
//   last_login        time                             PW2_LASTLOGIN
//   last_bad_login    time                             PW2_LASTBADLOGIN
//   may_choose        bool                             PW2_MAYCHOOSE
//   may_generate      bool                             PW2_MAYGEN
//   restricted        bool                             PW2_RESTRICT
//   null_pw_ok        bool                             PW2_NULLPW
//   bad_logins        0..65535                         PW2_BADLOGINS
//   locked            bool (administrative lock)       PW2_LOCK
//   max_tries         0..65535                         PW2_MAXTRIES
//   pw_option         bool                             PW2_OPTION
//
// Nothing here checks a password, and no password reaches a log.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/entry_fields.h"

constexpr uint32_t PW1_NAME = 0x1;
constexpr uint32_t PW1_UID = 0x2;
constexpr uint32_t PW1_PASSWORD = 0x4;
constexpr uint32_t PW1_OWNER = 0x8;
constexpr uint32_t PW1_TYPE = 0x10;
constexpr uint32_t PW1_PWCHANGER = 0x20;
constexpr uint32_t PW1_NICE = 0x40;
constexpr uint32_t PW1_CMDAUTHS = 0x80;
constexpr uint32_t PW1_KPRIVS = 0x100;
constexpr uint32_t PW1_AUDITCTL = 0x200;
constexpr uint32_t PW1_AUDITDISP = 0x400;
constexpr uint32_t PW1_MINCHANGE = 0x800;
constexpr uint32_t PW1_MAXLEN = 0x1000;
constexpr uint32_t PW1_EXPIRE = 0x2000;
constexpr uint32_t PW1_LIFETIME = 0x4000;
constexpr uint32_t PW1_LASTCHANGE = 0x8000;
constexpr uint32_t PW1_LASTBADCHANGE = 0x10000;

constexpr uint32_t PW2_LASTLOGIN = 0x1;
constexpr uint32_t PW2_LASTBADLOGIN = 0x2;
constexpr uint32_t PW2_MAYCHOOSE = 0x4;
constexpr uint32_t PW2_MAYGEN = 0x8;
constexpr uint32_t PW2_RESTRICT = 0x10;
constexpr uint32_t PW2_NULLPW = 0x20;
constexpr uint32_t PW2_BADLOGINS = 0x40;
constexpr uint32_t PW2_LOCK = 0x80;
constexpr uint32_t PW2_MAXTRIES = 0x800;
constexpr uint32_t PW2_OPTION = 0x4000;

constexpr size_t PRPW_NAME_MAX = 32;

struct pw_fields {
    std::string name;
    uid_t uid = 0;
    std::string password;
    std::string owner;
    uint32_t type = 0;
    uid_t pw_changer = 0;
    int nice = 0;
    uint32_t cmd_auths = 0;
    uint32_t kernel_privs = 0;
    uint32_t audit_control = 0;
    uint32_t audit_disp = 0;
    time_t min_change = 0;
    int max_pw_len = 0;
    time_t expire = 0;
    time_t lifetime = 0;
    time_t last_change = 0;
    time_t last_bad_change = 0;
    time_t last_login = 0;
    time_t last_bad_login = 0;
    bool may_choose = false;
    bool may_generate = false;
    bool restricted = false;
    bool null_pw_ok = false;
    uint16_t bad_logins = 0;
    bool locked = false;
    uint16_t max_tries = 0;
    bool pw_option = false;
};

struct pw_flags {
    uint32_t w1 = 0;
    uint32_t w2 = 0;
};

struct prpw_entry {
    pw_fields own;
    pw_flags own_flags;
    pw_fields dflt; // the System Defaults' password part, filled on every read
    pw_flags dflt_flags;
};

// The entry of the account `name`, or null when it has none or its file has
// an error (pf_db_error() then says which line).  The storage is the
// database's own and is overwritten by the next read of it: callers copy.
prpw_entry *getprpwnam(const char *name);
// The entry whose uid is `uid`: a walk of every account's file.
prpw_entry *getprpwuid(uid_t uid);
// Writes the account's own part (the name is `name`; the default part is not
// stored).  Non-zero on success; 0 when the name cannot be a file name, the
// directory /tcb/files/auth/<c> is missing, or the old file has an error.
int putprpwnam(const char *name, const prpw_entry *entry);

// The walk of every protected entry, in directory order.  A file with an
// error ends the walk.
void setprpwent();
prpw_entry *getprpwent();
void endprpwent();

// The host path of the account's file, or "" for a name that cannot be one.
std::string prpw_file_path(const std::string &name);

inline uint32_t &flag_word(pw_flags &flags, int word) {
    return word == 2 ? flags.w2 : flags.w1;
}

// The keys of the password part, shared with the System Defaults.
const field_bindings<pw_fields> &pw_field_bindings();
