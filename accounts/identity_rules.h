// The rules an account's identity must keep before the account screens
// apply it to the current user record: user and group names (with the
// check lists each screen runs), uids and gids, home directory, login
// shell, comment, nice value, owner and user type; and the table through
// which the identity screen checks and applies its fields.
//
// A rule returns null for a good value, a text to show, or the empty text
// when it refused and already showed why.
#pragma once

#include <curses.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "seclayer/account_rules.h"
#include "seclayer/user_record.h"

struct plist;

// ---- user names -------------------------------------------------------------

// A check of a check list: 0 pass, 1 reject, 2 caution; it adds its
// message records to `messages`.
inline constexpr int CHECK_PASS = 0, CHECK_REJECT = 1, CHECK_CAUTION = 2;
using user_check_fn = int (*)(const user_rec *rec, plist *messages);
using group_check_fn = int (*)(const group_record *rec, plist *messages);

int uname_bits_reject(const user_rec *rec, plist *messages);
int uname_bits_note(const user_rec *rec, plist *messages);
int uname_toolong(const user_rec *rec, plist *messages);
int user_must_exist(const user_rec *rec, plist *messages);
int user_must_not_exist(const user_rec *rec, plist *messages);
int user_must_be_general(const user_rec *rec, plist *messages);
int user_not_retired(const user_rec *rec, plist *messages);
int user_not_superuser(const user_rec *rec, plist *messages);

// Null-terminated lists.
extern const user_check_fn owner_name_checks[], ue_name_checks[], uc_name_checks[], ur_name_checks[],
    report_user_checks[];

// What a name check decided, before anything is shown: a refusal or a
// caution in a box titled `title` under `heading` with one reason a line,
// or (without a title) one message line.
struct name_verdict {
    bool refused = false;
    const char *title = nullptr;
    std::string heading;
    std::vector<std::string> reasons;
};

// The account of a name that passes the list (the caller frees it with
// user_free), or null when refused: the reasons were shown (a prompt for a
// blank name, else a box).  A caution shows its box and still passes.
user_rec *check_user_name(const char *name, const char *prompt, const user_check_fn *checks);
// The same without showing the verdict.
user_rec *judge_user_name(const char *name, const char *prompt, const user_check_fn *checks, name_verdict &v);

// ---- group names ------------------------------------------------------------

int gname_bits_reject(const group_record *rec, plist *messages);
int gname_bits_new(const group_record *rec, plist *messages);
int gname_toolong(const group_record *rec, plist *messages);
int gname_must_exist(const group_record *rec, plist *messages);
int gname_must_not_exist(const group_record *rec, plist *messages);

extern const group_check_fn existing_group_checks[], new_group_checks[];

// The group of a name that passes (gid -1 when it does not exist; the caller
// frees it with group_free), or null when refused and shown.  A name holding
// ":", "," or a newline is refused whatever its first character, so no
// such name can reach the group file.
group_record *check_group_name(const char *name, const char *prompt, const group_check_fn *checks);
group_record *judge_group_name(const char *name, const char *prompt, const group_check_fn *checks,
                               name_verdict &v);

// ---- uids and gids ------------------------------------------------------------

// Modes of the id parsers.
inline constexpr int ID_ADMIN = 0, ID_SUGGESTED = 1, ID_ANY = 2;

// The uid of the text in the mode's range, else UNKNOWN_UID with the range's
// message in the buffer.
uid_t str_to_user_id(const char *text, int mode, char *buf, size_t len);
// The same, and the uid must be free: no account, password or protected
// entry may have it, except the account `own` (when given) itself.
uid_t check_free_uid(int mode, const char *text, char *buf, size_t len, const char *own = nullptr);
// The lowest free uid of the suggested range, else UNKNOWN_UID.
uid_t next_free_uid();
char *uid_text(uid_t uid, char *buf, size_t len);

gid_t str_to_group_id(const char *text, int mode, char *buf, size_t len);
// Parsed in the administrative range when `administrative`, else in the
// suggested one; a gid a group already has is refused with its name.
gid_t check_new_gid(int administrative, const char *text, char *buf, size_t len);
// The lowest gid of the suggested range that no group and no account's
// primary group has, else UNKNOWN_GID.
gid_t next_free_gid();
char *gid_text(gid_t gid, char *buf, size_t len);

// ---- home, shell, comment, nice, owner, type ----------------------------------

const char *check_home_any(const user_rec *rec, const char *path, char *buf, size_t len);
const char *check_home_existing(const user_rec *rec, const char *path, char *buf, size_t len);
const char *check_home_new(const user_rec *rec, const char *path, char *buf, size_t len);
const char *check_home_move_source(const user_rec *rec, const char *path, char *buf, size_t len);
// "<base>/<name>" with the shell class's home base, else HOME_DIR of the
// account defaults; null without a base or when it does not fit.
char *default_home_path(const char *name, const char *shell_class, char *buf, size_t size);

// The home-path chooser for the account `user`: a path picked gets "/" and
// the name appended (within the field's text buffer).  The chooser's key.
int pphome_for_user(char *text, WINDOW *win, const char *user);

// What the shell field stands for: "" for a blank text, a text holding "/"
// as it is, a shell class's shell, else the text itself.
std::string shell_path_of(const char *text);
const char *check_shell_text(const user_rec *rec, const char *text, char *buf, size_t len);
const char *check_record_shell(const user_rec *rec, char *buf, size_t len);

const char *check_comment(const char *text, char *buf, size_t len);

// -20..20, blanks around allowed.
bool str_to_nice(const char *text, int *out);
char *nice_text(int value, char *buf, size_t len);

// The type bit a text names for this record (in *out), else the reason.
const char *check_user_type_text(const user_rec *rec, const char *text, char *buf, size_t len, int *out);

// ---- the identity screen's rules ------------------------------------------------

using field_rule_fn = const char *(*)(user_rec *rec, const char *text, char *buf, size_t len);

const char *no_check(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_uid_field(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_type_field(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_owner(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_home_field(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_comment_field(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_nice_field(user_rec *rec, const char *text, char *buf, size_t len);
const char *check_shell_field(user_rec *rec, const char *text, char *buf, size_t len);

const char *set_user_name(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_uid(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_user_type(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_owner(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_shell(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_home(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_comment(user_rec *rec, const char *text, char *buf, size_t len);
// A null text (the default chosen) clears the account's own nice value.
const char *set_nice(user_rec *rec, const char *text, char *buf, size_t len);

struct field_rule {
    field_rule_fn check, apply;
    int flags; // low five bits: the stores touched; 0x40/0x80/0x100: applied unchanged on creation
};
inline constexpr int USER_FIELD_RULES = 10;
extern const field_rule user_field_rules[USER_FIELD_RULES];
