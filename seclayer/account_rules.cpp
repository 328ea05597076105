/*
 * Judges names and paths before they are used, and answers which groups a user belongs to. The
 * name checks collect faults as bits, which the message functions turn into list entries through
 * key tables in the same bit order; both checks share one pair of settable length limits per kind
 * of name. Group questions go to the group index of the user database. For paths, the shape and
 * access checks look at names and modes, while the final open compares the descriptor with the
 * stat an earlier check obtained.
 */
#include "seclayer/account_rules.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/host_fs.h"
#include "platform/nis.h"
#include "platform/settings.h"
#include "platform/user_db.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"

namespace {

// `ceiling` is fixed, while `min` and `max` can be set below it. Group names start at 3 to 8 under
// a ceiling of 16, so a 10-character group name is too long by default but not impossible.
struct limits {
    int min, max, ceiling;
};
limits group_limits{3, 8, GROUP_NAME_MAX};
limits user_limits{3, 8, USER_NAME_MAX};

int set_limits(limits &l, int min, int max) {
    // The whole pair is tested before either value is stored, so a refused call changes nothing: 5
    // and 17 for groups gives -1 and keeps the old limits.
    if (min < 1 || min > max || max > l.ceiling)
        return -1;
    l.min = min;
    l.max = max;
    return 0;
}

void clamp_limits(int ceiling, int *min, int *max) {
    *min = std::clamp(*min, 1, ceiling);
    *max = std::clamp(*max, 1, ceiling);
    // Each value is clamped first, then the minimum gives way to the maximum: with a ceiling of 8,
    // the pair 12 and 5 becomes 8 and 5, then 5 and 5.
    if (*min > *max)
        *min = *max;
}

// In the passwd and group files a colon ends a field and a newline ends the entry, so a name
// holding either would break the line it is written to.
bool holds_separator(const std::string &name) {
    return name.find_first_of(":\n") != std::string::npos;
}

int length_bits(const limits &l, size_t length, int too_short, int too_long) {
    int bits = 0;
    if (length < static_cast<size_t>(l.min))
        bits |= too_short;
    if (length > static_cast<size_t>(l.max))
        bits |= too_long;
    return bits;
}

int append_errors(plist *messages, int bits, const char *const *keys, int count, const char *unknown) {
    int first = -1;
    for (int i = 0; i < count; ++i) {
        // Key i belongs to bit 1 << i. For group names, bits 9 (1 + 8) append keys 0 and 3, and
        // the index of the first is returned.
        if (!(bits & (1 << i)))
            continue;
        int index = plist_push_msg(messages, nullptr, keys[i]);
        if (first < 0)
            first = index;
    }
    // Bits above the table share one message, however many are set: with 6 keys, 64 >> 6 is 1, so
    // the unknown text is added.
    if (bits >> count) {
        int index = plist_push_msg(messages, nullptr, unknown);
        if (first < 0)
            first = index;
    }
    return first;
}

// The order must follow the GN_ bit values, as the UN_ values order the table below; a key moved
// here would report the wrong fault.
const char *const gname_keys[] = {"impossible,gname,wem", "looksnum,gname,wem", "notalnum,gname,wem",
                                  "tooshort,gname,wem", "toolong,gname,wem"};
const char *const uname_keys[] = {"impossible,uname,wem", "notlower,uname,wem", "notalnum,uname,wem",
                                  "tooshort,uname,wem",   "toolong,uname,wem",  "garbled,uname,wem"};

// The permission triad that applies to the user for a file.
int permitted_bits(const struct stat &st, uid_t uid, gid_t gid, int count, const gid_t *groups) {
    // Only the first class that fits counts, even if a later one grants more: for mode 0640 the
    // owner gets 6, a group member 4 and others 0, but for mode 0077 the owner gets 0.
    if (st.st_uid == uid)
        return (st.st_mode >> 6) & 7;
    if (st.st_gid == gid || std::find(groups, groups + count, st.st_gid) != groups + count)
        return (st.st_mode >> 3) & 7;
    return st.st_mode & 7;
}

} // namespace

// A null name is treated as empty. With the default limits "9a" gives GN_LOOKSNUM and GN_TOOSHORT,
// 2 + 8 = 10.
int check_gname(const char *name) {
    std::string n = name ? name : "";
    int bits = 0;
    if (n.size() > GROUP_NAME_MAX || holds_separator(n))
        bits |= GN_IMPOSSIBLE;
    if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])))
        bits |= GN_LOOKSNUM;
    const std::string &extra = platform_settings().group_name_chars;
    // Separators are left out because GN_IMPOSSIBLE already reports them. The cast to unsigned
    // char matters: the ctype functions are undefined for negative char values.
    for (char c : n)
        if (c != ':' && c != '\n' && !std::isalnum(static_cast<unsigned char>(c)) &&
            extra.find(c) == std::string::npos)
            bits |= GN_NOTALNUM;
    return bits | length_bits(group_limits, n.size(), GN_TOOSHORT, GN_TOOLONG);
}

// Faults add up: with the default limits "Bob/" gives UN_NOTLOWER, UN_NOTALNUM for the B, and
// UN_GARBLED for the slash, 2 + 4 + 32 = 38. The slash is skipped in the character loop, so it is
// reported once.
int check_uname(const char *name) {
    std::string n = name ? name : "";
    int bits = 0;
    if (holds_separator(n))
        bits |= UN_IMPOSSIBLE;
    if (n.empty() || !std::islower(static_cast<unsigned char>(n[0])))
        bits |= UN_NOTLOWER;
    for (char c : n)
        if (c != ':' && c != '\n' && c != '/' && !std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            bits |= UN_NOTALNUM;
    bits |= length_bits(user_limits, n.size(), UN_TOOSHORT, UN_TOOLONG);
    if (n.size() >= 9 || n.find('/') != std::string::npos || n == "." || n == ".." || n == "-o" || n == "-t")
        bits |= UN_GARBLED;
    return bits;
}

int gname_errors(plist *messages, int bits) {
    // The count must equal the length of the key table; a larger one would read past its end, a
    // smaller one would turn known bits into the unknown message.
    return append_errors(messages, bits, gname_keys, 5, "unknown,gname,wem");
}

int uname_errors(plist *messages, int bits) {
    return append_errors(messages, bits, uname_keys, 6, "unknown,uname,wem");
}

int set_gname_limits(int min, int max) {
    return set_limits(group_limits, min, max);
}
int set_uname_limits(int min, int max) {
    return set_limits(user_limits, min, max);
}
int gname_min() {
    return group_limits.min;
}
int gname_max() {
    return group_limits.max;
}
int uname_min() {
    return user_limits.min;
}
int uname_max() {
    return user_limits.max;
}
void gname_clamp_limits(int *min, int *max) {
    clamp_limits(GROUP_NAME_MAX, min, max);
}
void uname_clamp_limits(int *min, int *max) {
    clamp_limits(USER_NAME_MAX, min, max);
}

// A record made here belongs to the caller and goes back through group_free. Null is returned only
// when that allocation fails; a missing group shows as gid -1 instead.
group_record *group_lookup(const char *name, group_record *rec) {
    if (!rec)
        rec = new (std::nothrow) group_record;
    if (!rec)
        return nullptr;
    // The name is cut before the look-up, so the gid belongs to the name as stored in the record.
    rec->name = std::string(name ? name : "").substr(0, GROUP_NAME_MAX);
    rec->gid = gr_nametoid(rec->name.c_str());
    return rec;
}

void group_free(group_record *rec) {
    delete rec;
}

void *group_record_copy(const void *rec) {
    return new (std::nothrow) group_record(*static_cast<const group_record *>(rec));
}

int compare_names(const void *a, const void *b) {
    return plist_strcmp(a, b);
}

bool user_group_entry(const user_rec *rec, group_entry *out) {
    gid_t gid = user_gid(rec);
    if (gid == UNKNOWN_GID)
        return false;
    std::optional<group_entry> group = gr_by_gid(gid);
    // `out` may be null when only the group's existence matters, and it is left untouched when
    // nothing is found.
    if (group && out)
        *out = *group;
    return group.has_value();
}

plist *user_group_list(const user_rec *rec) {
    plist *names = plist_new_strs(8, 8);
    if (!names || !rec)
        return names;
    _nis_control(2, 1);
    gid_t gid = user_gid(rec);
    gr_for_each([&](const group_entry &g) {
        // An entry with an unknown gid carries the value 0, so without the `known` test it would
        // pass for the primary group of a user whose gid is 0.
        bool primary = gid != UNKNOWN_GID && g.gid.known && g.gid.value == gid;
        bool member = std::find(g.members.begin(), g.members.end(), rec->name) != g.members.end();
        // A group that is both primary and lists the user is appended once. A failed append frees
        // the partial list and stops the walk, so the caller gets null instead of a shortened
        // list.
        if ((primary || member) && plist_append(names, g.name.c_str()) < 0) {
            plist_free(names);
            names = nullptr;
        }
        return names != nullptr;
    });
    plist_sort(names, compare_names);
    return names;
}

int path_shape(const char *path) {
    std::string p = path ? path : "";
    // Separators are tested first, so a relative path holding a colon gives 1, not 2.
    if (holds_separator(p))
        return 1;
    if (p.empty() || p[0] != '/')
        return 2;
    return 0;
}

int path_accessible(const char *path, int bits, uid_t uid, gid_t gid, int count, const gid_t *groups) {
    if (count < 0 || bits < 0 || bits > 7 || (count > 0 && !groups)) {
        errno = EINVAL;
        return -1;
    }
    std::string p = path ? path : "";
    if (p.empty())
        return 1;
    // Every directory above the path (the root included for an absolute
    // one) must be searchable, and the path itself usable for `bits`.
    std::vector<std::pair<std::string, int>> components;
    // "/" alone is left out here, since it is then the path itself and is tested for `bits` below.
    if (p[0] == '/' && p.size() > 1)
        components.emplace_back("/", 1);
    // Repeated slashes add no extra component: "/etc//passwd" with bits 4 yields "/" and "/etc" to
    // search, then the full path to read.
    for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
        if (slash > 0 && p[slash - 1] != '/')
            components.emplace_back(p.substr(0, slash), 1);
    components.emplace_back(p, bits);
    for (const auto &[component, wanted] : components) {
        struct stat st {};
        // The stat comes before the exemption for uid 0, so a missing component gives 1 for that
        // user as well; with `bits` 0 the path itself need only exist.
        if (host_stat(component, &st) != 0)
            return 1;
        if (uid == 0 || wanted == 0)
            continue;
        if ((permitted_bits(st, uid, gid, count, groups) & wanted) != wanted)
            return 1;
    }
    return 0;
}

int open_checked(const char *path, int flags, const struct stat &checked) {
    int fd = host_open(path, flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // fstat describes the file actually opened, whatever the name points to by now. Device and
    // inode identify it, and the type is compared as well.
    struct stat now {};
    if (fstat(fd, &now) != 0 || now.st_dev != checked.st_dev || now.st_ino != checked.st_ino ||
        (now.st_mode & S_IFMT) != (checked.st_mode & S_IFMT)) {
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = ESTALE;
        return -1;
    }
    return fd;
}
