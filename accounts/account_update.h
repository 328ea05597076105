// Bringing every store of an account into line with the program's current
// user record: /etc/passwd, the protected password entry, the member lists
// of /etc/group, the subsystem authorisations, the account's directory of
// protected entries, its home and the start-up files of its login shell.
//
// Every step returns null on success or the text to show; the caller offers
// a retry of the whole sequence, which skips what was already written
// because each writer moves the record's state forward.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "accounts/group_membership.h" // update_group_members, add_group_entry

struct plist;
struct shell_entry;
struct user_rec;

// update_flags: which stores write_current_user writes.
inline constexpr int UF_PRPW = 0x001;        // the protected password entry
inline constexpr int UF_PASSWD = 0x002;      // the password-file entry
inline constexpr int UF_GROUPS = 0x004;      // the group memberships
inline constexpr int UF_SHELL_FILES = 0x008; // refresh the login shell's start-up files
inline constexpr int UF_SUBSYS = 0x010;      // the subsystem authorisations
inline constexpr int UF_NEW_PRPW = 0x040;    // the protected entry is new
inline constexpr int UF_NEW_PASSWD = 0x080;  // the password-file entry is new
inline constexpr int UF_NEW_GROUPS = 0x100;  // the group memberships are new
inline constexpr int UF_MAKE_HOME = 0x200;   // create the home directory
inline constexpr int UF_MOVE_HOME = 0x400;   // move the home directory
inline constexpr int UF_NEW_ENTRIES = UF_NEW_PRPW | UF_NEW_PASSWD | UF_NEW_GROUPS;
inline constexpr int UF_HOME_BITS = UF_MAKE_HOME | UF_MOVE_HOME;

// The program-wide record the account screens work on: set by the screen
// that makes an account current and released when it ends (null between).
extern user_rec *current_user;

// The creation bits the current record's state calls for: 0x1c0 for no
// entry, 0x040 for a password entry only, 0x180 for a protected entry only,
// 0 for both; any other state ends the run.
int required_for_current_user();

// Writes the current record to every store `flags` names, in order: the
// record's shell and type checks, the home checks, the protected-entry
// directory, /etc/passwd, the protected entry, /etc/group, the
// authorisations, then the home (created, moved or refreshed).  `groups`:
// the supplementary group names; `old_home`: the home before the change
// (needed by a move).  After a move the current record is the reloaded one.
const char *write_current_user(int flags, plist *groups, const char *old_home, char *buf, size_t len);

// The protected entry of `user` (the last-change time made present, the
// kernel privileges 4 set and 5 cleared), audited with `audit_text`; the
// record's state advances (0 to 2, 1 to 3).
const char *update_prpw(user_rec *user, const char *audit_text, char *buf, size_t len);

// The /etc/passwd entry of `user`: added (states 0 and 2) or put in place of
// the entry with its name and uid (states 1 and 3); every other line is
// kept byte for byte.  The state advances (0 to 1, 2 to 3).
const char *update_passwd(user_rec *user, const char *audit_text, char *buf, size_t len);

// The subsystem authorisations of `user`: the names of `auths` when the
// account's command-authorisation mask is present, else the defaults.
const char *update_subsys_auths(user_rec *user, plist *auths, const char *audit_text, char *buf, size_t len);

// The account's directory of protected entries, /tcb/files/auth/<c>, made
// when missing and checked against its File Control entry.
const char *check_auth_dir(const user_rec *user, char *buf, size_t len);

// Moves the home of the account `*user_ref` from `old_home` to the record's
// home, with the account locked during the move unless it already was;
// `*user_ref` is then the reloaded record.
const char *move_home(user_rec **user_ref, const char *old_home, char *buf, size_t len);

// Creates the home and the start-up files of the account's shell class
// (`shell_class` null: the class of an unknown shell), or refreshes the
// start-up files only.
const char *install_shell_files(const user_rec *user, const shell_entry *shell_class, char *buf, size_t len);
const char *refresh_shell_files(const user_rec *user, const shell_entry *shell_class, char *buf, size_t len);

// Loads the account of the record's name again into `*ref` (the old record
// freed); null, or the text of why the account is not whole, and then
// `*ref` still holds the old record.
const char *reload_a_user_account(user_rec **ref, char *buf, size_t len);
const char *reload_current_user(char *buf, size_t len);
