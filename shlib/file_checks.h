// Predicates over paths typed into a field: directories, files and device
// nodes of the host with a given access, and the conversion between a
// device's raw (character) and block names.  They answer 1 or 0 and show
// nothing.  Paths are host paths.
#pragma once

#include <string>

// Access modes, tested for the effective ids.
enum access_mode { ACCESS_EXISTS = 0, ACCESS_EXECUTE = 1, ACCESS_WRITE = 2, ACCESS_READ = 4 };

// A directory, accessible with `mode`.
int is_dir(const char *path, int mode);
// A regular file (or one without file-type bits), accessible with `mode`.
int is_file(const char *path, int mode);
// A block special file when `kind` begins with 'b', a character special
// file when it begins with 'c'.
int is_device(const char *path, const char *kind);

// Every path of the list is a regular file whose mode grants `letter` ('e'
// execute, 'r' read, 'w' write) to its owner, its group or others; another
// letter or an empty list gives 0.
int files_permit(const char *const *paths, char letter);
// Every blank-separated word of `text` is accessible with `mode`; the words
// that are not go into `failed`, each followed by a blank.
int words_accessible(const char *text, int mode, std::string &failed);
// Every blank-separated word of `text` is a block or character special
// file (an empty text has none that is not).
int words_are_devices(const char *text);

// The block device of a raw device name: `src` unchanged with 0 when it
// already is a block device; otherwise the name without the 'r' that begins
// its last component, with 1, when that name is a block device.  Anything
// else is copied unchanged with 0: a name is never changed into one that
// does not exist.
int raw_to_block(std::string &dst, const char *src);
// The mirror: an 'r' put before the last component when the result is a
// character device.
int block_to_raw(std::string &dst, const char *src);
