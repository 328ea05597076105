// Where the framework finds its own files: the user's directories (QVPATH),
// the language and territory directories of the library directory (QVLIB),
// then the library directory itself.
#pragma once

#include <cstdio>
#include <string>

// The value of the environment variable `name`, or `dflt` ("" for null)
// when it is not set.
std::string env_or(const char *name, const char *dflt);

// The library directory: QVLIB, default the installed framework directory
// ("/usr/lib/brenk" for an installation under /usr).
std::string lib_dir();
// The user search directories: QVPATH, default the value of HOME.
std::string user_dirs();

// Use "<prefix>LIB" and "<prefix>PATH" (each name at most 15 characters) in
// place of QVLIB and QVPATH.  No program calls it.
void lib_env_prefix(const char *prefix);

// The language path, built on the first call and returned unchanged by every
// later one: the user directories, then <lib>/<language>/<territory> and
// <lib>/<language>, <lib>/english and <lib>/english/us as the locale asks.
// At most 511 characters: entries that would not fit are left off whole.
const char *lang_path(const char *userdirs, const char *libdir);

// How lang_path builds its path for a given locale name (what the
// LC_MESSAGES category reports).  Exposed so every locale can be checked.
std::string lang_path_build(const std::string &userdirs, const std::string &libdir,
                            const std::string &locale);

// Looks for <entry>/<name> along the colon-separated `path` (entries that are
// empty or 244 characters and longer are skipped), then <fallback>/<name>.
// 1 with the full name in `found`, or 0 with `found` emptied.
int path_find(const char *path, const char *fallback, const char *name, std::string &found);

// Opens the first <entry>/<name> of the path that opens with `mode`, else
// <fallback>/<name>; null when that fails too.
FILE *path_open(const char *path, const char *fallback, const char *name, const char *mode);

// Opens `name` for reading along the user directories, with the library
// directory as fallback.
FILE *lib_open(const char *name);
