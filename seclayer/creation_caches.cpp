/*
 * Reads the home paths and shell classes offered at account creation into two sorted lists, each
 * built on first use and kept until it is released. The readers check every entry they make and
 * keep a failing one with ENTRY_VALID cleared, so it can still be shown. Lookups are binary
 * searches and rely on the sort that ends each read; the entries they return belong to the cache
 * and die with its release. The checks used while reading also serve callers directly, who can add
 * a user's ids to test access as well.
 */
#include "seclayer/creation_caches.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/defaults_file.h"
#include "platform/host_fs.h"
#include "platform/regular_open.h"
#include "platform/sys_path.h"
#include "seclayer/account_rules.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/text_utils.h"

namespace {

constexpr const char *mkuser_dir = "/usr/lib/mkuser";
constexpr size_t homepaths_line_max = 200;

plist *homes = nullptr;
plist *shells = nullptr;

// Entries are only ever pushed into the caches; a copy would be a fault.
void *home_alloc(const void *) {
    diag_fatal("%s: home_alloc() s.n.h.", "homecache.c");
}
void *shell_alloc(const void *) {
    diag_fatal("%s: shell_alloc() s.n.h.", "shcache.c");
}
void home_release(void *entry) {
    delete static_cast<home_entry *>(entry);
}
void shell_release(void *entry) {
    delete static_cast<shell_entry *>(entry);
}

// The list elements are pointers, hence the double indirection. Sorting and searching must share
// this order, and it looks at the path alone, so a search key needs no other field.
int compare_home_paths(const void *a, const void *b) {
    return (*static_cast<home_entry *const *>(a))->path.compare((*static_cast<home_entry *const *>(b))->path);
}
int compare_shell_names(const void *a, const void *b) {
    return (*static_cast<shell_entry *const *>(a))
        ->name.compare((*static_cast<shell_entry *const *>(b))->name);
}

// One line of "homepaths" into a new entry; false when the line ends the
// reading (it has no ":").  Blank and comment lines give no entry.
bool parse_home_line(std::string line, home_entry **out) {
    *out = nullptr;
    // The cut comes before the search for colons, so a colon beyond the first 200 bytes does not
    // count.
    if (line.size() > homepaths_line_max)
        line.resize(homepaths_line_max);
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return true;
    line.erase(0, start);
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    auto *entry = new (std::nothrow) home_entry;
    if (!entry)
        return false;
    entry->path = line.substr(0, colon);
    size_t second = line.find(':', colon + 1);
    // "/home:755:Staff" gives path "/home", mode 493 (octal 755) and description "Staff".
    // "/home::Staff" is valid too, with the mode left at -1. "/home:755" lacks the second colon
    // and becomes an invalid entry without mode or description.
    if (second == std::string::npos) {
        entry->flags &= ~ENTRY_VALID;
    } else {
        std::string mode = line.substr(colon + 1, second - colon - 1);
        uint32_t value = 0;
        if (!mode.empty()) {
            // The upper limit 2047 is octal 3777, so "4755" makes the entry invalid.
            if (str_to_oct_range(mode.c_str(), 0, 2047, &value))
                entry->mode = static_cast<int>(value);
            else
                entry->flags &= ~ENTRY_VALID;
        }
        entry->description = line.substr(second + 1);
    }
    // Passing -1 for both ids limits the check to shape, existence and being a directory, as no
    // user is known yet.
    if ((entry->flags & ENTRY_VALID) && home_check(entry->path.c_str(), 0, -1, -1) != HC_OK)
        entry->flags &= ~ENTRY_VALID;
    *out = entry;
    return true;
}

plist *read_homes() {
    // Read only when it is a regular file: a FIFO in its place never blocks.
    std::FILE *in = fopen_regular(sys_path(std::string(mkuser_dir) + "/homepaths").c_str(), "r");
    if (!in)
        return nullptr;
    plist *list = plist_new(16, 16, home_alloc, home_release);
    char *buf = nullptr;
    size_t cap = 0;
    // getline reuses and enlarges one buffer, which is freed once after the loop. The last line
    // may come without a newline, so that is removed only when present.
    for (ssize_t n; list && (n = getline(&buf, &cap, in)) >= 0;) {
        std::string line(buf, static_cast<size_t>(n));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        home_entry *entry = nullptr;
        bool more = parse_home_line(line, &entry);
        // The list owns an entry only after a successful push; on failure it is still ours to
        // delete. Reading then stops and the entries gathered so far are kept.
        if (entry && plist_push(list, entry) < 0) {
            delete entry;
            break;
        }
        if (!more)
            break;
    }
    std::free(buf);
    std::fclose(in);
    plist_sort(list, compare_home_paths);
    return list;
}

// Refusing a leading dot drops "." and ".." from the directory listing, and refusing "/" keeps a
// looked-up name to a single path component.
bool valid_class_name(const char *name) {
    return name && name[0] && name[0] != '.' && name[0] != '-' && !std::strchr(name, '/') &&
           std::strlen(name) <= SHELL_CLASS_MAX;
}

std::string class_file(const std::string &name, const char *file) {
    return std::string(mkuser_dir) + "/" + name + "/" + file;
}

bool is_regular(const std::string &host_path) {
    struct stat st {};
    return host_stat(host_path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string defaults_text(const char *prefix) {
    const char *value = defread(prefix);
    return value ? value : "";
}

// The limit 511 is octal 777. A missing value and an unusable one such as "1777" both give -1, and
// neither makes the class invalid.
int defaults_mode(const char *prefix) {
    uint32_t value = 0;
    const char *text = defread(prefix);
    return text && str_to_oct_range(text, 0, 511, &value) ? static_cast<int>(value) : -1;
}

// The class of a /usr/lib/mkuser entry, or null when it is none.
shell_entry *read_shell_class(const char *name) {
    std::string defs = class_file(name, "mkuser.defs");
    struct stat st {};
    // The name is tested first, so nothing is looked up on disk for an unsuitable one. A directory
    // entry without "mkuser.defs" is no class at all, whereas one whose file cannot be opened
    // becomes an invalid class.
    if (!valid_class_name(name) || host_stat(defs, &st) != 0)
        return nullptr;
    auto *entry = new (std::nothrow) shell_entry;
    if (!entry)
        return nullptr;
    entry->name = name;
    if (defopen(defs.c_str()) != 0) {
        entry->flags &= ~ENTRY_VALID;
    } else {
        // The defread calls depend on the file opened by defopen just above, so all settings must
        // be fetched before defopen(nullptr) closes it.
        entry->shell = defaults_text("SHELL=");
        entry->description = defaults_text("DESCRIPTION=");
        entry->home = defaults_text("HOME=");
        entry->home_mode = defaults_mode("HOME_MODE=");
        entry->mail_mode = defaults_mode("MAIL_MODE=");
        entry->prof_mode = defaults_mode("PROF_MODE=");
        defopen(nullptr);
        // An empty SHELL passes this check, so a class without a shell of its own can be valid.
        if (shell_check(entry->shell.c_str(), -1, -1) != SC_OK)
            entry->flags &= ~ENTRY_VALID;
    }
    entry->init = class_file(name, "mkuser.init");
    if (!is_regular(entry->init))
        entry->flags &= ~ENTRY_VALID;
    return entry;
}

plist *read_shells() {
    DIR *dir = host_opendir(mkuser_dir);
    if (!dir)
        return nullptr;
    plist *list = plist_new(16, 16, shell_alloc, shell_release);
    while (list) {
        struct dirent *d = readdir(dir);
        if (!d)
            break;
        shell_entry *entry = read_shell_class(d->d_name);
        if (entry && plist_push(list, entry) < 0) {
            delete entry;
            break;
        }
    }
    closedir(dir);
    plist_sort(list, compare_shell_names);
    return list;
}

// "<message>: <path>" of a check's message table.
char *check_text(const char *const *keys, int count, const char *unknown, const char *path, int code,
                 char *buffer, size_t size) {
    // The code is the index into the key table, so the tables must stay in the order of the HC_
    // and SC_ constants. A code outside the table gets the unknown text, and output too long for
    // the buffer is cut.
    const char *key = code >= 0 && code < count ? keys[code] : unknown;
    std::snprintf(buffer, size, "%s: %s", mf_kept_text(key), path ? path : "");
    return buffer;
}

const char *const home_keys[] = {"ok,homes,wem",    "impossible,homes,wem", "absolute,homes,wem",
                                 "nodir,homes,wem", "directory,homes,wem",  "mkdir,homes,wem",
                                 "access,homes,wem"};
const char *const shell_keys[] = {"ok,shells,wem",     "impossible,shells,wem", "absolute,shells,wem",
                                  "nofile,shells,wem", "regular,shells,wem",    "access,shells,wem"};

// A cache is read on first use; released, it is read again next time.
plist *cached(plist *&cache, plist *(*read)()) {
    // Null stands both for "not read yet" and for a failed read, so after a failure the next call
    // tries again.
    if (!cache)
        cache = read();
    return cache;
}
void release(plist *&cache) {
    plist_free(cache);
    cache = nullptr;
}

// Both ids are needed: if either is -1, the access check is skipped. The casts are required
// because the id types may be unsigned.
bool ids_given(uid_t uid, gid_t gid) {
    return uid != static_cast<uid_t>(-1) && gid != static_cast<gid_t>(-1);
}

} // namespace

plist *home_cache() {
    return cached(homes, read_homes);
}

void home_cache_release() {
    release(homes);
}

// The entry found may be an invalid one, so callers that mean to use it must look at its flags.
const home_entry *home_lookup(const char *path) {
    plist *list = home_cache();
    if (!list || path_shape(path) != 0)
        return nullptr;
    home_entry key;
    key.path = path;
    int index = plist_bsearch(list, &key, compare_home_paths);
    return index < 0 ? nullptr : static_cast<const home_entry *>(plist_get(list, index));
}

int home_path_width() {
    plist *list = home_cache();
    if (!list)
        return -1;
    size_t width = 0;
    for (int i = 0; i < plist_count(list); ++i)
        width = std::max(width, static_cast<const home_entry *>(plist_get(list, i))->path.size());
    return static_cast<int>(width);
}

// The checks run from the path's shape to the user's access and the first failure is returned; an
// existing plain file gives HC_DIRECTORY even if it is also unwritable. path_shape's result is
// passed on as it is, so its codes must agree with HC_ and SC_ alike. The caller's checked is
// written only on success.
int home_check(const char *path, int writable, uid_t uid, gid_t gid, struct stat *checked) {
    if (int shape = path_shape(path))
        return shape;
    struct stat st {};
    if (host_stat(path, &st) != 0)
        return HC_NODIR;
    if (!S_ISDIR(st.st_mode))
        return HC_DIRECTORY;
    if (writable && host_access(path, W_OK) != 0)
        return HC_MKDIR;
    if (ids_given(uid, gid) && path_accessible(path, 1, uid, gid, 0, nullptr) != 0)
        return HC_ACCESS;
    if (checked)
        *checked = st;
    return HC_OK;
}

mf_msg *home_check_msg(int code) {
    return mf_kept_msg(code >= 0 && code <= HC_ACCESS ? home_keys[code] : "unknown,homes,wem");
}

char *home_check_text(const char *path, int code, char *buffer, size_t size) {
    return check_text(home_keys, HC_ACCESS + 1, "unknown,homes,wem", path, code, buffer, size);
}

plist *shell_cache() {
    return cached(shells, read_shells);
}

void shell_cache_release() {
    release(shells);
}

const shell_entry *shell_lookup(const char *name) {
    plist *list = shell_cache();
    if (!list || !valid_class_name(name))
        return nullptr;
    shell_entry key;
    key.name = name;
    int index = plist_bsearch(list, &key, compare_shell_names);
    return index < 0 ? nullptr : static_cast<const shell_entry *>(plist_get(list, index));
}

int shell_check(const char *path, uid_t uid, gid_t gid, struct stat *checked) {
    // No shell counts as success, but nothing was examined, so checked is left untouched although
    // SC_OK is returned.
    if (!path || !*path)
        return SC_OK;
    if (int shape = path_shape(path))
        return shape;
    struct stat st {};
    if (host_stat(path, &st) != 0)
        return SC_NOFILE;
    if (!S_ISREG(st.st_mode))
        return SC_REGULAR;
    if (ids_given(uid, gid) && path_accessible(path, 1, uid, gid, 0, nullptr) != 0)
        return SC_ACCESS;
    if (checked)
        *checked = st;
    return SC_OK;
}

char *shell_check_text(const char *path, int code, char *buffer, size_t size) {
    return check_text(shell_keys, SC_ACCESS + 1, "unknown,shell,wem", path, code, buffer, size);
}
