// Replacing a protected system file (/etc/passwd, /etc/group …) the way the
// trusted computing base does: a new file "<path>.new" created exclusively
// with the attributes its File Control entry gives, then put in place of the
// old one, which is kept as "<path>.old".  All paths are host paths.
#pragma once

#include <string>

// The names of the new and the old file beside `path`: "<path>.new" (whose
// exclusive creation is also the writers' lock) and "<path>.old".  0 for a
// path that is not an absolute host file path.
int make_transition_files(const char *path, std::string *new_path, std::string *old_path);

enum create_result {
    CREATE_GOOD = 0,
    CREATE_OPEN = 1, // could not be created (another writer holds it, or an error)
    CREATE_NONE = 2, // no File Control entry, or not one for a regular file
    CREATE_MODE = 3, // the mode could not be set
    CREATE_USER = 4, // the owner or group could not be set
};

// Creates the file `path` empty, with the owner, group and mode of a File
// Control entry, and closes it.  Flags 0 take the entry of `path`; flag 2
// (a transition file) takes the entry of the file it replaces, `path` less
// ".new".  A "<path>" left over from a writer that died (older than ten
// minutes) is removed first.  Failures are audited with `purpose`.
int create_file_securely(const char *path, int flags, const char *purpose);

// Puts `new_path` in place of `path`, keeping the old file as `old_path`.
// Non-zero on success; on failure `path` is untouched.
int replace_file(const char *new_path, const char *path, const char *old_path);
