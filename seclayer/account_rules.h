// The rules an account's names and paths must keep before anything is
// written: user and group names as bit sets of what is wrong with them,
// with their messages and settable length limits; the group look-ups the
// account screens need; the shape of a path and whether a given user can
// reach it; and the opening of a checked path that makes sure the file used
// is the file checked.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

struct plist;
struct group_entry;
struct user_rec;

// check_gname bits
inline constexpr int GN_IMPOSSIBLE = 1; // longer than 16, or holds ":" or a newline
inline constexpr int GN_LOOKSNUM = 2;   // starts with a digit
inline constexpr int GN_NOTALNUM = 4;   // a character that is no letter or digit
inline constexpr int GN_TOOSHORT = 8;
inline constexpr int GN_TOOLONG = 16;
// check_uname bits
inline constexpr int UN_IMPOSSIBLE = 1; // holds ":" or a newline
inline constexpr int UN_NOTLOWER = 2;   // does not start with a lower-case letter
inline constexpr int UN_NOTALNUM = 4;   // a character that is no lower-case letter or digit
inline constexpr int UN_TOOSHORT = 8;
inline constexpr int UN_TOOLONG = 16;
inline constexpr int UN_GARBLED = 32; // 9 characters or more, holds "/", or ".", "..", "-o", "-t"

inline constexpr int GROUP_NAME_MAX = 16;
inline constexpr int USER_NAME_MAX = 8;

// What is wrong with a name (0: nothing).
int check_gname(const char *name);
int check_uname(const char *name);
// Appends to a message list the message of each set bit in bit order, then
// the "unknown" message when higher bits remain; the index of the first
// message appended, or -1.
int gname_errors(plist *messages, int bits);
int uname_errors(plist *messages, int bits);

// Length limits (groups 1 <= min <= max <= 16, users up to 8): 0, or -1 and
// no change for limits outside that range.
int set_gname_limits(int min, int max);
int set_uname_limits(int min, int max);
int gname_min();
int gname_max();
int uname_min();
int uname_max();
// Forces a pair into the allowed range, the minimum not above the maximum.
void gname_clamp_limits(int *min, int *max);
void uname_clamp_limits(int *min, int *max);

struct group_record {
    gid_t gid = static_cast<gid_t>(-1); // -1: no such group
    std::string name;                   // at most 16 characters
};
// Fills `rec` (or a new record) with the name and the group file's gid.
group_record *group_lookup(const char *name, group_record *rec);
void group_free(group_record *rec);
// The copy function of lists of group records.
void *group_record_copy(const void *rec);
// The order of group-name lists: strcmp of the texts two slots point to.
int compare_names(const void *a, const void *b);
// The group entry of the user's primary gid, or nothing.
bool user_group_entry(const user_rec *rec, group_entry *out);
// The sorted names of the user's primary group and of every group listing
// the user as a member; empty for a null record; null when out of memory.
plist *user_group_list(const user_rec *rec);

// 2: not absolute; 1: holds ":" or a newline; 0: a path the rules accept.
int path_shape(const char *path);
// Access bits: 4 read, 2 write, 1 search or execute.
// 0 when the user (uid, gid and `count` further groups) may use the path for
// `bits` and search every directory above it; 1 when not, or when a
// component does not exist; -1 (errno EINVAL) for a negative count or bits
// above 7.
int path_accessible(const char *path, int bits, uid_t uid, gid_t gid, int count, const gid_t *groups);

// Opens the host path that a check found as `checked` (its stat), without
// following a symbolic link: the descriptor, or -1 (errno ESTALE) when what
// is there now is not the file checked.
int open_checked(const char *path, int flags, const struct stat &checked);
