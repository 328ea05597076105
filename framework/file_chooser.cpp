// The file chooser: directory listings (short or long, sorted, globbed) shown
// in a selection list, with "<" and ">" to move through the tree and a typed
// path.  The listing grows with the directory, whatever size the directory
// reports, and the real names stay apart from the lines the list shows.
#include "framework/file_chooser.h"

#include "framework/dates.h"
#include "framework/select_list.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <unordered_map>

namespace {

// The FSEL_ flags in force for the whole module. Reading, sorting and the column width all consult
// them, so they should not change between reading a listing and measuring it.
int options = FSEL_SLASH;

// Owner and group names of one listing: the databases are read once for the
// whole listing, so a directory of many owners on a host of many accounts
// costs two reads, not one a file.
struct name_cache {
    // Set before the database is read, so one that cannot be read is not tried again for each
    // file.
    bool users_read = false, groups_read = false;
    std::unordered_map<uid_t, std::string> users;
    std::unordered_map<gid_t, std::string> groups;
};
// Points to the cache on the stack of the running fsel_read_dir and is null at other times; the
// name lookups then ask for one id at a time.
name_cache *active_cache = nullptr;

std::string printf_string(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a small buffer first and takes a second pass only when the length vsnprintf reports
// does not fit. A formatting error gives an empty string.
std::string printf_string(const char *fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0)
        return {};
    if (n < static_cast<int>(sizeof small))
        return small;
    // One more byte for the NUL that vsnprintf writes; the resize below takes it off again.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used the argument list up, so it has to be started again.
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

// Null when the id has no name, and the caller then prints the number. The pointer lasts as long
// as the active cache or, without one, until the next call overwrites the static string.
const std::string *owner_name(uid_t uid) {
    static std::string single;
    if (!active_cache) {
        auto pw = pw_by_uid(uid);
        return pw ? &(single = pw->name) : nullptr;
    }
    if (!active_cache->users_read) {
        active_cache->users_read = true;
        std::vector<passwd_entry> all;
        pw_read_file(sys_path("/etc/passwd"), all);
        for (auto &e : all)
            if (e.uid.known)
                active_cache->users.emplace(e.uid.value, e.name); // the first entry of an id wins
    }
    auto it = active_cache->users.find(uid);
    return it == active_cache->users.end() ? nullptr : &it->second;
}

// Works as owner_name does, with its own flag, map and static string, so an owner and a group
// pointer can be held together.
const std::string *group_name(gid_t gid) {
    static std::string single;
    if (!active_cache) {
        auto gr = gr_by_gid(gid);
        return gr ? &(single = gr->name) : nullptr;
    }
    if (!active_cache->groups_read) {
        active_cache->groups_read = true;
        std::vector<group_entry> all;
        gr_read_file(sys_path("/etc/group"), all);
        for (auto &e : all)
            if (e.gid.known)
                active_cache->groups.emplace(e.gid.value, e.name);
    }
    auto it = active_cache->groups.find(gid);
    return it == active_cache->groups.end() ? nullptr : &it->second;
}

} // namespace

// Returns the flags just set, not the previous ones.
int fsel_set_flags(int flags) {
    options = flags;
    return options;
}

// Compares byte by byte, so "?" stands for one byte. The whole name has to match, not just a part
// of it.
int fsel_glob_match(const char *pattern, const char *name) {
    // Iterative matching with one back-tracking point: the last "*" seen.
    const char *p = pattern, *n = name;
    const char *star = nullptr, *resume = nullptr;
    while (*n) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            // Remembers the pattern after the star and the place in the name; at first the star
            // stands for nothing.
            star = p;
            resume = n;
        } else if (*p == '?' || *p == *n) {
            ++p;
            ++n;
        } else if (star) {
            // A mismatch lets the last star take one more byte and tries again. With "a*bc" and
            // "abbc" the star first takes nothing, "b" matches and "c" fails against the second
            // "b"; the star then takes the first "b" and "bc" matches. Earlier stars need no
            // second try, because the last one can absorb whatever they could.
            p = star;
            n = ++resume;
        } else {
            return 0;
        }
    }
    // Stars left at the end match the empty rest; any other character left over means no match.
    while (*p == '*')
        ++p;
    return *p == '\0';
}

// Gives the ten characters of a long listing, such as "drwxr-xr-x" for a directory of mode 0755.
// Kinds not tested here keep the dash in the first place.
std::string fsel_mode_string(mode_t mode) {
    std::string s(10, '-');
    if (S_ISBLK(mode))
        s[0] = 'b';
    else if (S_ISDIR(mode))
        s[0] = 'd';
    else if (S_ISCHR(mode))
        s[0] = 'c';
    else if (S_ISFIFO(mode))
        s[0] = 'p';
    static const mode_t bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                                   S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    static const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (mode & bits[i])
            s[static_cast<size_t>(i) + 1] = letters[i];
    // The special bits share the column of the execute bit: a small letter when that bit is set
    // too, a capital when it is not. A regular file of mode 04755 gives "-rwsr-xr-x", one of mode
    // 04644 "-rwSr--r--".
    if (mode & S_ISUID)
        s[3] = (mode & S_IXUSR) ? 's' : 'S';
    if (mode & S_ISGID)
        s[6] = (mode & S_IXGRP) ? 's' : 'S';
    if (mode & S_ISVTX)
        s[9] = (mode & S_IXOTH) ? 't' : 'T';
    return s;
}

std::string fsel_long_line(const std::string &name, const struct stat &st, bool dir) {
    // The name column: a directory keeps room for its "/" even when cut.
    std::string col = dir ? name.substr(0, FSEL_LONG_NAME - 1) + "/" : name.substr(0, FSEL_LONG_NAME);
    // The text is at most FSEL_LONG_NAME bytes by now, so this only pads with blanks and keeps the
    // columns after it aligned.
    col.resize(FSEL_LONG_NAME, ' ');
    std::string line = col + " " + fsel_mode_string(st.st_mode);
    line += printf_string("%3d", static_cast<int>(st.st_nlink));
    if (const std::string *u = owner_name(st.st_uid))
        line += printf_string(" %-9.9s", u->c_str());
    else
        line += printf_string(" %-9u", static_cast<unsigned>(st.st_uid));
    if (const std::string *g = group_name(st.st_gid))
        line += printf_string("%-9.9s", g->c_str());
    else
        line += printf_string("%-9u", static_cast<unsigned>(st.st_gid));
    // Device numbers take the size's columns, two blanks included, so the
    // dates of devices and files line up.
    if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))
        line += printf_string("%3u,%3u  ", major(st.st_rdev), minor(st.st_rdev));
    else
        line += printf_string("%7ld  ", static_cast<long>(st.st_size));
    struct tm tm {};
    time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    char date[DT_DATE_MAX + 1], clock[DT_TIME_MAX + 1];
    // struct tm counts months from 0 and years from 1900, while the date functions take month 1 to
    // 12 and the full year.
    dt_format_date(date, 0, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    // The time goes in as minutes since midnight: 14:05 is 14 * 60 + 5 = 845.
    dt_format_time(clock, 0, tm.tm_hour * 60 + tm.tm_min);
    line += date;
    line += "  ";
    line += clock;
    return line;
}

fsel_entry fsel_listing::operator[](size_t i) const {
    const record &r = entries_[i];
    // Groups 1 and 2 are ".." and the other directories. The extra entry, group 0 once sorted,
    // does not count as a directory.
    return {str(r.name), str(r.line), r.group == 1 || r.group == 2};
}

void fsel_listing::clear() {
    // Given back, not kept: a large listing is not held after its choice.
    std::string().swap(text_);
    std::vector<record>().swap(entries_);
}

void fsel_listing::reserve(size_t count, size_t bytes) {
    entries_.reserve(count);
    text_.reserve(bytes);
}

// Appends the texts to one shared buffer and records where they start. Offsets stay right when the
// buffer moves as it grows, which pointers would not. Returns false when the buffer is full or
// memory runs out.
bool fsel_listing::add(std::string_view name, std::string_view line, bool dir, time_t mtime) {
    // Each stored text needs its NUL. A directory "src" shown as "src/" takes 5 + 4 = 9 bytes; a
    // file shown under its plain name is stored once.
    size_t need = line.size() + 1 + (line == name ? 0 : name.size() + 1);
    // Keeps the offsets below 2^30, so the mask applied to the name's offset below never cuts off
    // a bit that is set.
    if (text_.size() + need >= (size_t{1} << 30))
        return false;
    try {
        record r{};
        r.mtime = mtime;
        r.line = static_cast<uint32_t>(text_.size());
        text_.append(line).push_back('\0');
        r.name = r.line;
        if (line != name) {
            r.name = static_cast<uint32_t>(text_.size()) & ((1u << 30) - 1);
            text_.append(name).push_back('\0');
        }
        // The group decides the order before name or time does: ".." first, then directories, then
        // the rest. sort() puts the extra entry in front of them as group 0.
        r.group = name == ".." ? 1 : dir ? 2 : 3;
        entries_.push_back(r);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// With has_extra, entry 0 must still be the extra entry, so it has to be added first and the
// listing sorted only once it is complete.
void fsel_listing::sort(bool has_extra) {
    if (has_extra && !entries_.empty())
        entries_[0].group = 0;
    // In place: a listing of many entries needs no second copy to be sorted.
    std::sort(entries_.begin(), entries_.end(), [this](const record &a, const record &b) {
        // Groups are compared before the flags are looked at, so a reversed listing still starts
        // with the extra entry, ".." and the directories.
        if (a.group != b.group)
            return a.group < b.group;
        int c = 0;
        // Older entries come first; FSEL_REVERSE turns this round to newest first.
        if (options & FSEL_BY_TIME)
            c = a.mtime < b.mtime ? -1 : b.mtime < a.mtime ? 1 : 0;
        if (c == 0) // equal times: by name, so the order is stable
            c = std::strcoll(str(a.name), str(b.name));
        // Both directions compare strictly, so two equal entries are never each before the other,
        // which std::sort relies on.
        return (options & FSEL_REVERSE) ? c > 0 : c < 0;
    });
}

bool fsel_read_dir(const char *dir, const char *pattern, int mode, bool allow_up, const char *extra,
                   fsel_listing &out) {
    // The old listing goes first, even if the directory then cannot be opened. When false is
    // returned, `out` may hold part of a listing and should not be shown.
    out.clear();
    if (!pattern || !*pattern)
        pattern = "*";
    // An empty or null name means the current directory. The pointer closes the directory on each
    // way out.
    std::unique_ptr<DIR, int (*)(DIR *)> d(opendir(dir && *dir ? dir : "."), closedir);
    if (!d)
        return false;
    // A first pass counts the names, so the listing is made in one piece
    // instead of growing (and being copied) as it is read.
    size_t count = 0, bytes = 0;
    while (struct dirent *e = readdir(d.get())) {
        ++count;
        bytes += std::strlen(e->d_name) + 2;
    }
    rewinddir(d.get());
    const bool long_lines = (options & FSEL_LONG) != 0;
    // Only an estimate: files may appear between the two passes, and a directory shown with "/"
    // stores two texts. The buffer grows if it falls short. A long line gets 64 bytes more for its
    // columns.
    out.reserve(count + 1, long_lines ? bytes + count * 64 : bytes + 16);
    name_cache cache;
    active_cache = &cache;
    // Declared after the cache and so destroyed before it: active_cache is null again by the time
    // the cache goes, on early returns as well.
    struct reset_cache {
        ~reset_cache() { active_cache = nullptr; }
    } reset;
    const bool has_extra = extra && *extra;
    // Goes in before anything is read, because sort() takes entry 0 for the extra entry.
    if (has_extra && !out.add(extra, extra, false, 0))
        return false;
    // Names that start with a dot are listed only when the pattern starts with one too; this holds
    // for directories as well, except "..".
    bool show_hidden = pattern[0] == '.';
    std::string line;
    errno = 0;
    while (struct dirent *e = readdir(d.get())) {
        std::string_view name = e->d_name;
        if (name == "..") {
            if (!allow_up)
                continue;
        } else if (name[0] == '.' && !show_hidden) {
            continue;
        }
        struct stat st {};
        // Follows links first, so a link to a directory counts as a directory and can be entered.
        // A link whose target is missing is described by itself. The lookup goes through the open
        // directory, so it does not depend on the working directory.
        if (fstatat(dirfd(d.get()), e->d_name, &st, 0) != 0 &&
            fstatat(dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished while we read
        bool is_dir = S_ISDIR(st.st_mode);
        // Directories pass whatever the pattern is, so the user can still move through the tree
        // while a pattern such as "*.c" narrows the files.
        if (!is_dir && (mode == FSEL_DIRS || !fsel_glob_match(pattern, e->d_name)))
            continue;
        // Refers to the directory entry or to `line`, both of which the next round overwrites;
        // add() copies the text before that.
        std::string_view shown = name;
        if (long_lines) {
            line = fsel_long_line(e->d_name, st, is_dir);
            shown = line;
        } else if ((options & FSEL_SLASH) && is_dir) {
            line.assign(name).push_back('/');
            shown = line;
        }
        if (!out.add(name, shown, is_dir, st.st_mtime))
            return false;
        errno = 0;
    }
    if (errno != 0)
        return false;
    out.sort(has_extra);
    return true;
}

// The list's column width in bytes. Plain names get 76; long lines or names with "/" get the
// longest line. With lines of 12 and 20 bytes and a limit of 15 the result is 15. It is at least
// 1, even for an empty listing or a limit of 0.
int fsel_column_width(const fsel_listing &entries, int limit) {
    int width = 76;
    if (options & (FSEL_LONG | FSEL_SLASH)) {
        width = 1;
        for (const fsel_entry e : entries)
            width = std::max(width, static_cast<int>(e.line.size()));
    }
    return std::max(1, std::min(width, limit));
}

// Splits at the last slash: "/usr/lib" gives "/usr" and "lib", "/etc" gives "/" and "etc", "notes"
// gives "." and "notes". A path ending in a slash gives an empty name.
void fsel_split_path(const std::string &path, std::string &dir, std::string &name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Cleans the path in place and ends it with "/". The result can be up to two bytes longer than the
// input (an empty path becomes "./"), so the buffer needs that room besides the NUL. It works on
// the text alone and looks up no links.
int fsel_normalise_path(char *path) {
    std::string in = path;
    std::string prefix;
    size_t pos = 0;
    bool absolute = !in.empty() && in[0] == '/';
    // "//name" at the start is a prefix ".." never removes.
    if (in.size() > 2 && in[0] == '/' && in[1] == '/' && in[2] != '/') {
        size_t end = in.find('/', 2);
        if (end == std::string::npos)
            end = in.size();
        prefix = in.substr(0, end);
        pos = end;
    }
    std::vector<std::string> parts;
    // These are never removed by a later "..": "../../a/.." drops the "a" and stays "../../". In
    // an absolute path a ".." with nothing before it is dropped.
    size_t kept_up = 0; // leading ".." of a relative path
    // The position may equal the length, which gives one empty component that is skipped; the step
    // past the end then stops the loop.
    while (pos <= in.size()) {
        size_t next = in.find('/', pos);
        if (next == std::string::npos)
            next = in.size();
        std::string comp = in.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..") {
            if (parts.size() > kept_up)
                parts.pop_back();
            else if (!absolute) {
                parts.push_back(comp);
                ++kept_up;
            }
            continue;
        }
        parts.push_back(comp);
    }
    std::string outp = prefix;
    if (absolute)
        outp += "/";
    for (const auto &p : parts)
        outp += p + "/";
    // A relative path that cancels out, such as "a/..", still has to name a directory.
    if (!absolute && parts.empty())
        outp = "./";
    std::memcpy(path, outp.c_str(), outp.size() + 1);
    // The length leaves the prefix out: "//name/a/../b" becomes "//name/b/" and returns 3, for
    // "/b/".
    return static_cast<int>(outp.size() - prefix.size());
}

// ---- choosing -------------------------------------------------------------------

namespace {

struct chooser_state {
    fsel_listing entries;
    // Owns the texts that the returned pointers lead to, so a caller's result lasts until the next
    // choice, browse or fsel_reset.
    std::vector<std::string> results;
    std::vector<char *> result_ptrs; // null-ended, into results
    // Holds for one listing only: fsel_run takes it and puts "*" back before it reads.
    std::string pattern = "*";
};
chooser_state state;

std::string working_dir() {
    // With a null buffer getcwd allocates one of the right size, which is freed below. A failure
    // gives an empty string.
    char *p = getcwd(nullptr, 0);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// The path as the prompt line shows it: always ending with "/".
std::string shown_path(const std::string &dir) {
    return dir == "/" ? dir : dir + "/";
}

// Makes `typed` absolute against `base` and cleans it.
std::string absolute_path(const std::string &typed, const std::string &base) {
    std::string p = !typed.empty() && typed[0] == '/' ? typed : shown_path(base) + typed;
    // Room for the two bytes fsel_normalise_path may add and the NUL.
    std::vector<char> buf(p.size() + 3);
    std::memcpy(buf.data(), p.c_str(), p.size() + 1);
    fsel_normalise_path(buf.data());
    std::string out = buf.data();
    // Takes the final slash off, except from "/" itself, so that paths can be compared as text.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Whether `path` is `root` or lies under it ("/ab" is not under "/a").
bool below(const std::string &path, const std::string &root) {
    // "/" needs its own case: the test below looks for a slash after the root's text, and "/"
    // already ends in it.
    if (root == "/" || path == root)
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool is_directory(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts the directory back where it was when the choice ends.
struct cwd_guard {
    // A descriptor rather than a name, so the way back works even if the directory is renamed
    // during the choice.
    int fd;
    cwd_guard() : fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~cwd_guard() {
        if (fd >= 0) {
            if (fchdir(fd) != 0) {
                // Nothing to go back to; the next choice starts from here.
            }
            close(fd);
        }
    }
    // A copy would close the same descriptor a second time.
    cwd_guard(const cwd_guard &) = delete;
    cwd_guard &operator=(const cwd_guard &) = delete;
};

struct run_args {
    const char *prompt;
    int mode;
    // The directory to start in on entry (empty for the current one) and the directory of the
    // results on success. It must hold FSEL_PATH_MAX bytes.
    char *path;
    WINDOW *listwin;
    WINDOW *promptwin;
    fsel_check check;
    const char *initial;
    bool multi;
    const char *root;
    const char *extra;
};

bool set_results(const std::vector<std::string> &names, const std::string &dir, char *path) {
    // Tested before anything is changed, so a directory name that is too long leaves both the
    // results and the caller's path as they were.
    if (dir.size() >= static_cast<size_t>(FSEL_PATH_MAX))
        return false;
    state.results = names;
    state.result_ptrs.clear();
    // The pointers are taken once the copy is complete; adding to the results afterwards could
    // move the strings and leave them dangling.
    for (auto &n : state.results)
        state.result_ptrs.push_back(n.data());
    state.result_ptrs.push_back(nullptr);
    std::memcpy(path, dir.c_str(), dir.size() + 1);
    return true;
}

// What the mark filter of a multiple choice needs: an entry may be marked
// only when the caller's check would accept it at the end.  The extra entry
// and, when only files are chosen, directories are never offered to the
// check, so they are never refused.
struct mark_check_args {
    const run_args *a;
    const std::string *cwd;
    bool has_extra;
};

// The index is the same in the list and in state.entries, since the list's items are built in that
// order.
int mark_check(int index, void *ctx) {
    auto *m = static_cast<const mark_check_args *>(ctx);
    if (index < 0 || index >= static_cast<int>(state.entries.size()))
        return 0;
    const fsel_entry e = state.entries[static_cast<size_t>(index)];
    if ((m->has_extra && index == 0) || (m->a->mode == FSEL_FILES && e.dir) || !m->a->check)
        return 1;
    return m->a->check(e.name.data(), m->cwd->c_str()) != 0;
}

// The choice itself; true with the results set, false for no result.
bool fsel_run(const run_args &a) {
    // Results of an earlier choice end here, even if this one fails at once.
    fsel_reset();
    // Taken before the first chdir, so each return below puts the caller's directory back.
    cwd_guard back;
    if (back.fd < 0)
        return false;
    if (a.path[0] && chdir(a.path) != 0)
        return false;
    const std::string start = working_dir();
    if (start.empty())
        return false;
    std::string root;
    if (a.root && *a.root) {
        // A relative root counts from the starting directory, which is already the current one
        // here. A start outside the root is moved to the root.
        root = absolute_path(a.root, start);
        if (!below(start, root) && chdir(root.c_str()) != 0)
            return false;
    }
    std::string cwd = working_dir();
    std::string typed_text = shown_path(cwd) + (a.initial ? a.initial : "");
    auto change_to = [&](const std::string &dir) {
        // When the directory cannot be entered, cwd and the prompt text stay as they are, so the
        // loop goes on where it was.
        if (chdir(dir.c_str()) != 0) {
            beep();
            return;
        }
        // Asks the system where the step really led instead of joining names, so a link that
        // points out of the root is noticed by the test below.
        std::string now = working_dir();
        // Below a fixed root only: a way out leads back to the root.
        if (!root.empty() && !below(now, root)) {
            if (chdir(root.c_str()) != 0)
                return;
            now = root;
        }
        cwd = now;
        typed_text = shown_path(cwd);
    };
    bool has_extra = a.extra && *a.extra;
    int keep_current = 0; // where the list stands when it is shown again
    // Holds the address of cwd, so the filter sees each later change of directory without being
    // set up again.
    mark_check_args marking{&a, &cwd, has_extra};
    std::vector<char *> items;
    std::unique_ptr<list_state, void (*)(list_state *)> ls(nullptr, list_free);
    // A refused "<" or ">" shows the same listing again, marks and all.
    bool relist = true;
    std::vector<int> remark;
    for (;;) {
        bool at_root = !root.empty() && cwd == root;
        if (relist) {
            // Taken and reset in one go: a typed "*.c" narrows the next listing, and the one after
            // it shows everything again.
            std::string pattern = state.pattern;
            state.pattern = "*";
            // change_to has already moved the process, so "." is the directory to show. At the
            // fixed root ".." is left out.
            if (!fsel_read_dir(".", pattern.c_str(), a.mode, !at_root, a.extra, state.entries))
                return false;
            items.clear();
            for (size_t i = 0; i < state.entries.size(); ++i)
                items.push_back(state.entries.line_data(i));
            items.push_back(nullptr);
            int width = fsel_column_width(state.entries, std::max(1, getmaxx(a.listwin) - 2));
            ls.reset(list_new(items.data(), width, a.listwin));
            if (!ls)
                return false;
            list_set_exit_keys(ls.get(), 1);
            if (a.multi && a.check)
                list_set_mark_filter(ls.get(), mark_check, &marking);
            // The position is an index, and the directory may have lost entries since, so it is
            // used only while it still falls inside the listing.
            if (keep_current > 0 && keep_current < static_cast<int>(state.entries.size()))
                list_set_current(ls.get(), keep_current);
        } else if (!remark.empty()) {
            remark.push_back(-1);
            list_mark_indexes(ls.get(), remark.data());
        }
        // Defaults for the next round: read the directory again, start at the top, mark nothing.
        // The branches below change them where the user should stay in place.
        keep_current = 0;
        relist = true;
        remark.clear();
        std::vector<char> typed(static_cast<size_t>(FSEL_PATH_MAX), '\0');
        // Cuts a text that does not fit the buffer and keeps the NUL.
        std::snprintf(typed.data(), typed.size(), "%s", typed_text.c_str());
        if (a.promptwin) {
            werase(a.promptwin);
            mvwaddnstr(a.promptwin, 0, 0, (std::string(a.prompt) + typed.data()).c_str(),
                       getmaxx(a.promptwin));
            wnoutrefresh(a.promptwin);
        }
        std::vector<int> chosen;
        bool typed_line = false;
        if (a.multi) {
            chosen = a.promptwin ? list_select_multi_or_type(ls.get(), a.promptwin, a.prompt, typed.data(),
                                                             FSEL_PATH_MAX)
                                 : list_select_multi(ls.get());
            if (!chosen.empty())
                chosen.pop_back(); // the -1 at the end
            else
                typed_line = a.promptwin != nullptr;
        } else {
            int i = a.promptwin
                        ? list_select_or_type(ls.get(), a.promptwin, a.prompt, typed.data(), FSEL_PATH_MAX)
                        : list_select(ls.get());
            if (i >= 0)
                chosen.push_back(i);
            else
                typed_line = a.promptwin != nullptr;
        }
        int key = list_last_key();
        // No result: the caller's path has not been written to, and the guard returns to the old
        // directory.
        if (key == 256 || key == 354)
            return false;
        int current = list_current(ls.get());
        bool marked = a.multi && list_marked_count(ls.get()) > 0;
        // Refused: a beep, and the same listing again with its marks.
        auto refuse = [&] {
            beep();
            relist = false;
            // `marked` is fixed before this is called, and the indexes stay valid because the same
            // listing is shown again.
            if (marked)
                remark = chosen;
        };
        // Marks belong to this listing, so a move is refused while there are some. Going up from
        // "/" leads back to the directory the choice started in.
        if (key == '<' || key == 262) {
            if (marked || at_root)
                refuse();
            else if (cwd == "/")
                change_to(start);
            else
                change_to("..");
            continue;
        }
        if (key == '>') {
            // Stays empty when the list has no current entry, and the key is then refused. When
            // files are chosen under a fixed root, ">" on the extra entry goes to the root;
            // otherwise only a directory can be entered.
            std::optional<fsel_entry> e;
            if (current >= 0 && current < static_cast<int>(state.entries.size()))
                e = state.entries[static_cast<size_t>(current)];
            if (marked || !e)
                refuse();
            else if (has_extra && current == 0 && a.mode == FSEL_FILES && !root.empty())
                change_to(root);
            else if (e->dir && !(has_extra && current == 0))
                change_to(std::string(e->name));
            else
                refuse();
            continue;
        }
        std::string text = typed.data();
        if (typed_line && text.find_first_of("*?") != std::string::npos) {
            std::string dir, name;
            fsel_split_path(text, dir, name);
            state.pattern = name.empty() ? "*" : name;
            change_to(absolute_path(dir, cwd));
            continue;
        }
        if (!chosen.empty()) {
            // Accepted names win: if there is one, the choice ends and directories among the marks
            // are ignored. Only without one does the extra entry or, after it, the first chosen
            // directory lead to another listing.
            std::vector<std::string> accepted;
            std::optional<fsel_entry> enter;
            bool back_to_root = false;
            for (int i : chosen) {
                if (i < 0 || i >= static_cast<int>(state.entries.size()))
                    continue;
                const fsel_entry e = state.entries[static_cast<size_t>(i)];
                if (has_extra && i == 0) {
                    // When files are chosen the extra entry stands for the root; in the other
                    // modes it is itself a result, handed back without asking the check.
                    if (a.mode == FSEL_FILES)
                        back_to_root = true;
                    else
                        accepted.emplace_back(e.name);
                    continue;
                }
                if (a.mode == FSEL_FILES && e.dir) {
                    if (!enter)
                        enter = e;
                    continue;
                }
                if (!a.check || a.check(e.name.data(), cwd.c_str()))
                    accepted.emplace_back(e.name);
            }
            if (static_cast<int>(accepted.size()) > FSEL_MAX_RESULTS) {
                beep(); // more than one choice can hand back
                continue;
            }
            if (!accepted.empty())
                return set_results(accepted, cwd, a.path);
            keep_current = current;
            if (back_to_root) {
                if (marked)
                    beep();
                else
                    change_to(root);
            } else if (enter) {
                change_to(std::string(enter->name));
            }
            continue;
        }
        if (!typed_line)
            continue;
        // Emptying the prompt line is the way back to the starting directory.
        if (text.empty()) {
            change_to(start);
            continue;
        }
        std::string full = absolute_path(text, cwd);
        // A final slash means "go there" in each mode. Without it, "/usr/lib" is entered when
        // files are chosen, but when directories are chosen it is a result: "lib" in "/usr".
        if (text.back() == '/' || (a.mode == FSEL_FILES && is_directory(full))) {
            change_to(full);
            continue;
        }
        std::string dir, name;
        fsel_split_path(text, dir, name);
        std::string absdir = absolute_path(dir, cwd);
        // The name need not be in the listing or exist at all; the caller's check, if there is
        // one, decides. It gets the name and its directory apart, as the results are returned.
        if (!a.check || a.check(name.c_str(), absdir.c_str())) {
            if (set_results({name}, absdir, a.path))
                return true;
            beep();
        }
        // The refused text goes back on the prompt line for the user to correct, and the list
        // stays at its entry.
        typed_text = text;
        keep_current = current;
    }
}

char **run_multi(const run_args &a) {
    if (!fsel_run(a)) {
        // Gives the listing's memory back at once. After a success it is held until the next
        // reset, together with the results.
        fsel_reset();
        return nullptr;
    }
    return state.result_ptrs.data();
}

} // namespace

void fsel_reset() {
    state.entries.clear();
    state.results.clear();
    state.result_ptrs.clear();
    state.pattern = "*";
}

char *fsel_choose(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                  fsel_check check, const char *initial) {
    return fsel_choose_in(prompt, mode, path, listwin, promptwin, check, initial, nullptr, nullptr);
}

char **fsel_choose_multi(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                         fsel_check check, const char *initial) {
    return fsel_choose_multi_in(prompt, mode, path, listwin, promptwin, check, initial, nullptr, nullptr);
}

char *fsel_choose_in(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                     fsel_check check, const char *initial, const char *root, const char *extra) {
    char **r =
        run_multi({prompt ? prompt : "", mode, path, listwin, promptwin, check, initial, false, root, extra});
    // A successful run has at least one result, so the first pointer is not the null at the end.
    return r ? r[0] : nullptr;
}

char **fsel_choose_multi_in(const char *prompt, int mode, char *path, WINDOW *listwin, WINDOW *promptwin,
                            fsel_check check, const char *initial, const char *root, const char *extra) {
    return run_multi(
        {prompt ? prompt : "", mode, path, listwin, promptwin, check, initial, true, root, extra});
}

int fsel_browse(int mode, const char *path, WINDOW *listwin) {
    return fsel_browse_in(mode, path, listwin, nullptr, nullptr);
}

int fsel_browse_in(int mode, const char *path, WINDOW *listwin, const char *root, const char *extra) {
    // Browsing uses the same state as choosing, so it also ends the results of an earlier choice.
    fsel_reset();
    std::string dir = path && *path ? path : ".";
    // Both are made absolute and compared as text, so "." and the root's full name count as the
    // same place and ".." is left out there.
    bool at_root = root && *root && absolute_path(dir, working_dir()) == absolute_path(root, working_dir());
    int ok = 0;
    if (fsel_read_dir(dir.c_str(), "*", mode, !at_root, extra, state.entries)) {
        std::vector<char *> items;
        for (size_t i = 0; i < state.entries.size(); ++i)
            items.push_back(state.entries.line_data(i));
        items.push_back(nullptr);
        int width = fsel_column_width(state.entries, std::max(1, getmaxx(listwin) - 2));
        if (list_state *ls = list_new(items.data(), width, listwin)) {
            list_show(ls);
            // Freed before the reset below, because the items handed to the list point into
            // state.entries.
            list_free(ls);
            ok = 1;
        }
    }
    fsel_reset();
    return ok;
}
