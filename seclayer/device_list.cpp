#include "seclayer/device_list.h"

#include <ftw.h>
#include <sys/stat.h>

#include <new>

#include "platform/host_fs.h"
#include "seclayer/plist.h"

namespace {

// Directories below /dev are walked this deep, and a link is never followed
// out of it.
constexpr int walk_depth = 3;

plist *table = nullptr;

void *dev_copy(const void *entry) {
    return new (std::nothrow) dev_entry(*static_cast<const dev_entry *>(entry));
}
void dev_release(void *entry) {
    delete static_cast<dev_entry *>(entry);
}

// The table, walked on first use; a table that could not be made at all is
// tried again next time, one cut short by a full list is kept.
plist *device_table() {
    if (table)
        return table;
    table = plist_new(100, 50, dev_copy, dev_release);
    if (!table)
        return nullptr;
    host_walk(
        "/dev",
        [](const std::string &path, const struct stat &st, int kind) {
            if (kind != FTW_F || (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)))
                return 0;
            dev_entry entry{path, st.st_mode & S_IFMT, st.st_rdev};
            return plist_add(table, &entry) < 0 ? 1 : 0;
        },
        walk_depth);
    return table;
}

} // namespace

plist *dev_list(long type, long long device) {
    if (type != S_IFCHR && type != S_IFBLK && type != -1)
        return nullptr;
    plist *devices = device_table();
    if (plist_count(devices) == 0)
        return nullptr;
    plist *names = plist_new_strs(plist_count(devices), 50);
    for (int i = plist_count(devices) - 1; names && i >= 0; --i) {
        const auto *entry = static_cast<const dev_entry *>(plist_get(devices, i));
        if ((type != -1 && entry->type != static_cast<mode_t>(type)) ||
            (device != -1 && entry->device != static_cast<dev_t>(device)))
            continue;
        if (plist_append(names, entry->name.c_str()) < 0) {
            plist_free(names);
            names = nullptr;
        }
    }
    return names;
}

void dev_table_release() {
    plist_free(table);
    table = nullptr;
}
