// The lists of strings behind the pick lists, and the text helpers that
// build them: lines of a file, chosen columns of each line, lines that may
// not be chosen, names joined into a field's text and paths made relative.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Most items a list holds; more lines or names are left out.
inline constexpr int SYSLIST_MAX = 500;

struct syslist {
    std::vector<std::string> items;
    int width = 0; // the longest item + 6: the column width of a pick window
    int count() const { return static_cast<int>(items.size()); }
};

// The items as the null-ended array a selection list takes; valid while the
// list is not changed.
std::vector<char *> syslist_pointers(syslist &list);

// The lines of the file at the real path `path` (at most SYSLIST_MAX), each
// without its newline and with tabs expanded to the next multiple of 8.  A
// file that cannot be opened is fatal class 4.
void file2array(const char *path, syslist &out);
// The blank-separated words of `line`.
void line2array(const char *line, syslist &out);

// A list of column (or line) numbers, "2" or "1 3": at most `most` numbers,
// read up to the first word that is not one.
std::vector<int> parse_columns(const char *text, size_t most);

// The fields `columns` of `line` joined by blanks.  Fields end at `sep` (and,
// while fields before a wanted one are passed over, at white space); white
// space before a field is skipped.  Column 0 is the whole line; no columns
// give the empty text; numbers that do not ascend are fatal class 7.
std::string selectfield(const std::string &line, const std::vector<int> &columns, char sep);
// `out` gets selectfield of every line of `lines`.
void array2select(const syslist &lines, syslist &out, const std::vector<int> &columns, char sep);

// The enable mask of a list of `count` items: 0 for each listed 1-based line
// number, 1 for the others; empty (every item selectable) for no numbers or
// a list starting with 0.  Numbers beyond the list are ignored; numbers that
// do not ascend are fatal class 7.
std::string iarray2enable(const std::vector<int> &lines, int count);

void syslist_clear(syslist &list);
// Copies of the other's items appended, up to SYSLIST_MAX in all.
void syslist_concat(syslist &list, const syslist &other);

// The items `indexes` joined with `sep`, at most 255 characters: joining
// stops before an item that would not fit.
std::string array2line(const std::vector<std::string> &items, const std::vector<int> &indexes,
                       const std::string &sep);
// Each name after `prefix`, joined with one blank.
std::string make_one_line(const std::vector<std::string> &names, const std::string &prefix);
// The entries of the directory at the real path `dir` that do not begin with
// '.', each followed by a blank, in directory order; nothing when it cannot
// be read.
std::optional<std::string> list_dir(const char *dir);
// `path` relative to the working directory ("." for the directory itself);
// a relative path as it is; nothing when the working directory is unknown.
std::optional<std::string> relative_path(const char *path);
