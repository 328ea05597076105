// The File Control database is read by every check of a path, component by
// component, so it is kept in memory and read again only when the file
// changes.
#include "platform/file_control.h"

#include "platform/file_stamp.h"
#include "platform/security_db.h"
#include "platform/sys_path.h"

#include <map>
#include <optional>
#include <sys/stat.h>

namespace {
constexpr const char *file_control_path = "/etc/auth/system/files";

const record_schema &prfi_schema() {
    // Built on the first call and shared by later ones.
    static const record_schema schema = [] {
        record_schema s;
        s.fields.push_back(field("uid", field_type::id));
        s.fields.push_back(field("gid", field_type::id));
        s.fields.push_back(field("mode", field_type::mode));
        s.fields.push_back(char_field("type", "rdcbf"));
        return s;
    }();
    return schema;
}

std::optional<prfi_entry> decode(const record &r) {
    if (r.name.empty() || r.name[0] != '/') {
        // The result of database_value_error decides: false drops the record, true lets the
        // decoding go on with the name as it is.
        if (!database_value_error(file_control_path, r.line, "a record name must be an absolute path"))
            return std::nullopt;
    }
    prfi_entry e;
    e.name = sys_normalise(r.name);
    e.flags = FI_NAME;
    // A flag is set only when its field is present. This keeps "uid 0 is required" (FI_OWNER set)
    // apart from "no owner given", where uid is 0 too.
    if (auto v = r.get("uid")) {
        e.uid = record_id(*v).value_or(0);
        e.flags |= FI_OWNER;
    }
    if (auto v = r.get("gid")) {
        e.gid = record_id(*v).value_or(0);
        e.flags |= FI_GROUP;
    }
    if (auto v = r.get("mode")) {
        e.mode = record_mode(*v).value_or(0);
        e.flags |= FI_MODE;
    }
    if (auto v = r.get("type")) {
        e.type = (*v)[0];
        e.flags |= FI_TYPE;
    }
    return e;
}

// The decoded file, keyed by normalised path, with the stamp and override mode it was read under.
// The entries count only while readable is true.
struct file_control_cache {
    std::optional<file_stamp> stamp;
    bool lenient = false;
    bool readable = false;
    std::map<std::string, prfi_entry> entries;
};
file_control_cache cache;

// Brings the cache up to the file; false when the file is unreadable.
bool refresh() {
    auto stamp = file_stamp_of(sys_path(file_control_path));
    // The mode is compared as well as the stamp, because it changes which records are accepted.
    // After a failed load readable stays false, so the next call reads the file again even if it
    // has not changed.
    if (cache.readable && stamp && cache.stamp && *stamp == *cache.stamp && cache.lenient == override_mode())
        return true;
    cache = {};
    // This stamp was taken before the read. If the file changes during the read, the next call
    // sees a different stamp and loads it again.
    cache.stamp = stamp;
    cache.lenient = override_mode();
    record_file file;
    if (read_database(file_control_path, prfi_schema(), file) != 0)
        return false;
    for (const auto &r : file.records) {
        auto e = decode(r);
        // Outside override mode one rejected record fails the whole load. In override mode it is
        // left out and the rest are kept.
        if (!e && !override_mode())
            return false;
        // When two records normalise to the same path, the later one replaces the earlier.
        if (e)
            cache.entries[e->name] = *e;
    }
    cache.readable = true;
    return true;
}

prfi_entry found;
} // namespace

prfi_entry *getprfinam(const char *path) {
    if (!path || path[0] != '/' || !refresh())
        return nullptr;
    auto it = cache.entries.find(sys_normalise(path));
    if (it == cache.entries.end())
        return nullptr;
    // The caller gets a copy, so changing it leaves the cache alone, and a reload that empties the
    // map does not leave the pointer dangling.
    found = it->second;
    return &found;
}

std::vector<prfi_entry> all_file_control_entries() {
    std::vector<prfi_entry> all;
    if (refresh())
        for (const auto &[path, e] : cache.entries)
            all.push_back(e);
    return all;
}

const char *find_auth_file() {
    return file_control_path;
}

char file_control_type(mode_t mode) {
    // Symbolic links and sockets match no case and give 0. A mode of 0100644 masks to S_IFREG and
    // gives 'r'.
    switch (mode & S_IFMT) {
    case S_IFREG:
        return 'r';
    case S_IFDIR:
        return 'd';
    case S_IFCHR:
        return 'c';
    case S_IFBLK:
        return 'b';
    case S_IFIFO:
        return 'f';
    }
    return 0;
}
