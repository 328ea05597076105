// The file chooser: walks the directory tree in a selection list and hands
// back one or several chosen names with their directory.  The names returned
// are always the real entry names, kept apart from the display lines, so a
// name cut short in a long listing still comes back whole.
#pragma once

#include <curses.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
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

// One entry, as a listing hands it out: views into the listing, valid while
// it lives and is not read again.
struct fsel_entry {
    std::string_view name; // the real name, as the directory holds it
    std::string_view line; // what the list shows
    // (both end in a null byte inside the listing, so data() is a C string)
    bool dir = false;
};

// A directory listing in one block of text: each entry's shown line (and,
// where it differs, its real name) ended by a null byte, and a small record
// an entry, so a listing of many names costs little more than the names.
class fsel_listing {
  public:
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    fsel_entry operator[](size_t i) const;
    // The shown line of entry i, for the selection list's item array.
    char *line_data(size_t i) { return text_.data() + entries_[i].line; }
    void clear();

    // Filling: room for about `count` entries of `bytes` of text.
    void reserve(size_t count, size_t bytes);
    // false when the listing cannot grow.
    bool add(std::string_view name, std::string_view line, bool dir, time_t mtime);
    // The entries in the chooser's order: the extra entry, "..", the
    // directories, then the files, each group sorted under the options.
    void sort(bool has_extra);

    struct iterator {
        const fsel_listing *l;
        size_t i;
        fsel_entry operator*() const { return (*l)[i]; }
        iterator &operator++() { return ++i, *this; }
        bool operator!=(const iterator &o) const { return i != o.i; }
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, entries_.size()}; }

  private:
    struct record {
        int64_t mtime;
        uint32_t line;      // offsets into text_
        uint32_t name : 30; // the text stays below 1 GiB
        uint32_t group : 2; // 0 the extra entry, 1 "..", 2 directory, 3 file
    };
    const char *str(uint32_t at) const { return text_.data() + at; }
    std::string text_;
    std::vector<record> entries_;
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
                   fsel_listing &out);
// The list's column width for a listing under the current options, at most
// `limit`.
int fsel_column_width(const fsel_listing &entries, int limit);
// Splits a typed path into directory (up to the last "/"; "/" when that is
// the first character; "." when there is none) and name.
void fsel_split_path(const std::string &path, std::string &dir, std::string &name);
