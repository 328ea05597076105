// What account creation offers from /usr/lib/mkuser, read once and kept:
// the home-path list ("homepaths": path, mode and description a line) and
// the shell classes (one subdirectory a class, with its "mkuser.defs" and
// initialisation script); and the checks a home directory and a login shell
// must pass.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

struct mf_msg;
struct plist;

inline constexpr int ENTRY_VALID = 1;

struct home_entry {
    int flags = ENTRY_VALID;
    std::string path;
    std::string description; // "" when the line gives none
    int mode = -1;           // octal 0..2047, -1 when none
};

inline constexpr size_t SHELL_CLASS_MAX = 16;

struct shell_entry {
    std::string name;
    int flags = ENTRY_VALID;
    std::string shell, description, home; // "" when mkuser.defs gives none
    int home_mode = -1, mail_mode = -1, prof_mode = -1;
    std::string init; // the initialisation script
};

// home_check codes
inline constexpr int HC_OK = 0;
inline constexpr int HC_IMPOSSIBLE = 1;
inline constexpr int HC_ABSOLUTE = 2;
inline constexpr int HC_NODIR = 3;
inline constexpr int HC_DIRECTORY = 4;
inline constexpr int HC_MKDIR = 5;
inline constexpr int HC_ACCESS = 6;
// shell_check codes
inline constexpr int SC_OK = 0;
inline constexpr int SC_IMPOSSIBLE = 1;
inline constexpr int SC_ABSOLUTE = 2;
inline constexpr int SC_NOFILE = 3;
inline constexpr int SC_REGULAR = 4;
inline constexpr int SC_ACCESS = 5;

// The home paths sorted by path (entries that fail their check are kept,
// marked invalid), or null without the file.  Read on first use.
plist *home_cache();
void home_cache_release();
// The entry of a path, or null.
const home_entry *home_lookup(const char *path);
// The length of the longest cached path, -1 without a cache.
int home_path_width();

// The first problem of a home directory: its shape, that it exists and is a
// directory, that the effective user may write it (when `writable`), and
// that the user uid/gid (when both are given, not -1) can reach it.  With
// `checked`, the stat of what was checked, for open_checked.
int home_check(const char *path, int writable, uid_t uid, gid_t gid, struct stat *checked = nullptr);
mf_msg *home_check_msg(int code); // with a reference for the caller
// "<message>: <path>" into the buffer, which is returned.
char *home_check_text(const char *path, int code, char *buffer, size_t size);

// The shell classes sorted by name, or null without /usr/lib/mkuser.
plist *shell_cache();
void shell_cache_release();
const shell_entry *shell_lookup(const char *name);

// 0 for no shell; else the first problem: its shape, that it exists and is a
// regular file, and that the user uid/gid (when given) can execute it.
int shell_check(const char *path, uid_t uid, gid_t gid, struct stat *checked = nullptr);
char *shell_check_text(const char *path, int code, char *buffer, size_t size);
