// The record of one account as the security programs see it: its password
// file entry joined with its protected password entry, and whether the two
// agree.  Where the account sets nothing in its protected entry, the System
// Defaults' values stand beside its own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/protected_password.h"
#include "platform/user_db.h"

struct mf_msg;

// user_state_code
inline constexpr int US_NONE = 0;   // neither entry exists
inline constexpr int US_PASSWD = 1; // password file entry only
inline constexpr int US_PRPWD = 2;  // protected entry only
inline constexpr int US_EXISTS = 3; // both, with the same uid and name
inline constexpr int US_BAD = 4;    // both, but they disagree or the protected entry lacks uid or name
inline constexpr int US_MEM = 5;    // no record

inline constexpr uid_t UNKNOWN_UID = static_cast<uid_t>(-1);
inline constexpr gid_t UNKNOWN_GID = static_cast<gid_t>(-1);

struct user_rec {
    int state = US_NONE;
    uid_t uid = UNKNOWN_UID;
    std::string name;
    passwd_entry pw;  // cleared (ids unknown, texts empty) without a password entry
    prpw_entry prpw;  // without a protected entry: the System Defaults beside an empty own part
    bool nis = false; // the password entry came from the network information service
};

// The account of the name: its password entry joined with the protected
// entry of the same name, else its protected entry alone.  The record's name
// is the asked one when neither store gives one.  Null when out of memory.
user_rec *user_by_name(const char *name);
// The account of the uid's password entry (the protected database is not
// searched by uid); the record's uid is the asked one when unknown.
user_rec *user_by_uid(uid_t uid);
// A new record from a password entry (or none), joined with the protected
// entry of its name when there is one.
user_rec *user_from_passwd(const passwd_entry *pw);
// A new record from a protected entry (or none), joined with the password
// entry of its uid (or, when that has none, of its name) when it sets a uid.
user_rec *user_from_prpw(const prpw_entry *prpw);
// Sets state, uid and name from what the record holds: bit 0 of `which` a
// password entry, bit 1 a protected entry.  Parts the record lacks are
// cleared (the protected part takes the System Defaults).
void user_fillin(user_rec *rec, int which);
void user_free(user_rec *rec);

// The state (US_MEM for null); user_name_state is that of user_by_name.
int user_state(const user_rec *rec);
int user_name_state(const char *name);
// The message of a state, with a reference for the caller, and in *flags
// (when given) the show_message flags it is shown with.
mf_msg *user_state_text(int code, int *flags);

// The first user-type bit (0 root .. 6 retired) of the account's type mask,
// else of the default one, for records with a protected entry; else -1.
int user_type(const user_rec *rec);
int user_is_retired(const user_rec *rec);
// The password entry's gid, or UNKNOWN_GID without one.
gid_t user_gid(const user_rec *rec);
int user_is_nis(const user_rec *rec);

// Runs the password program for an account whose two entries agree; null on
// success, else the text of the failure (in `buffer` when it is not the
// runner's).
const char *change_password(const user_rec *rec, char *buffer, size_t size);

// The parts of a record set from other entries.
void user_copy_passwd(user_rec *rec, const passwd_entry *pw); // null clears it
void user_copy_prpw(user_rec *rec, const prpw_entry *prpw);   // null: the System Defaults
