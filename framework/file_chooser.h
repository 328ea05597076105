// The file chooser: walks the directory tree in a selection list and hands
// back one or several chosen names with their directory.  The names returned
// are always the real entry names, kept apart from the display lines, so a
// name cut short in a long listing still comes back whole.
#pragma once

#include <curses.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

// Modes of a choice.
inline constexpr int FSEL_DIRS = 0;  // directories only; files are not listed
inline constexpr int FSEL_BOTH = 1;  // files and directories may be chosen
inline constexpr int FSEL_FILES = 2; // files only; directories are for moving

// Option bits (fsel_set_flags).
inline constexpr int FSEL_SLASH = 1;   // "/" after directories, width of the longest name
inline constexpr int FSEL_LONG = 2;    // long listing
inline constexpr int FSEL_BY_TIME = 4; // oldest first
inline constexpr int FSEL_REVERSE = 8;

// Size of the caller's path buffer (in and out), end of string included.
inline constexpr int FSEL_PATH_MAX = 1024;
// Most names one choice returns.
inline constexpr int FSEL_MAX_RESULTS = 99;
// Columns of the name in a long listing line.
inline constexpr int FSEL_LONG_NAME = 15;

// The caller's check: nonzero accepts `name` in directory `dir`.
using fsel_check = int (*)(const char *name, const char *dir);

// Single choice.  `path` (FSEL_PATH_MAX bytes) holds the start directory
// (empty: the working directory) and afterwards the chosen name's directory
// ("/" for the root, otherwise no trailing "/").  Returns the name (valid
// until the next reset), or null on cancel or when a directory cannot be read.
// Without a prompt window there is no typed line.
char *fsel_choose(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                  fsel_check check, const char *initial);
// Multiple choice: a null-ended array of names, or null.
char **fsel_choose_multi(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                         fsel_check check, const char *initial);
// The same below a fixed root the user cannot leave upwards, with an optional
// extra first entry in every listing.
char *fsel_choose_in(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                     fsel_check check, const char *initial, const char *root, const char *extra);
char **fsel_choose_multi_in(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                            fsel_check check, const char *initial, const char *root, const char *extra);
// Shows the listing of `path` (empty: the working directory) once, without
// choosing, then resets.  0 when the directory cannot be read.
int fsel_browse(int mode, const char *path, WINDOW *listwin);
int fsel_browse_in(int mode, const char *path, WINDOW *listwin, const char *root, const char *extra);

// Sets the options and returns them.
int fsel_set_flags(int flags);
// Frees the results and the listing.
void fsel_reset();
// Cleans a path in place: "//" becomes "/", "." components go, ".." takes
// the component before it with it (never a leading "//name" prefix, never
// past the root), and the path ends with "/".  A relative path stays
// relative: ".." that has nothing before it is kept, and a path that comes
// to nothing is "./".  The buffer needs room for two more characters than
// the path holds.  Returns the length after the protected prefix.
int fsel_normalise_path(char *path);

// ---- the listing, for the chooser and its tests ----------------------------

struct fsel_entry {
    std::string name; // the real name, as the directory holds it
    std::string line; // what the list shows
    bool dir = false;
    time_t mtime = 0;
};

// Whole-name glob: "*" any run of characters, "?" any one, all else itself.
int fsel_glob_match(const char *pattern, const char *name);
// The ten-character mode column of a long listing.
std::string fsel_mode_string(mode_t mode);
// The long listing line of one entry.
std::string fsel_long_line(const std::string &name, const struct stat &st, bool dir);
// Reads directory `dir` with the pattern under the current options: hidden
// names only when the pattern begins with ".", ".." when `allow_up`,
// directories always, files only in modes 1 and 2 and only when they match;
// sorted, ".." first, then directories, then files.  `extra`, when given,
// is the first entry.  false when the directory cannot be read.
bool fsel_read_dir(const char *dir, const char *pattern, int mode, bool allow_up, const char *extra,
                   std::vector<fsel_entry> &out);
// The list's column width for a listing under the current options, at most
// `limit`.
int fsel_column_width(const std::vector<fsel_entry> &entries, int limit);
// Splits a typed path into directory (up to the last "/"; "/" when that is
// the first character; "." when there is none) and name.
void fsel_split_path(const std::string &path, std::string &dir, std::string &name);
