// The name and id index over the passwd and group files.  Each look-up costs
// one stat of the file; the file is parsed again only when its stamp (inode,
// size, times) differs from the one the index was built from.
#include "platform/user_db.h"

#include "platform/file_stamp.h"
#include "platform/sys_path.h"

#include <unordered_map>

namespace {

// Holds one parsed database with two hash maps from name and id to positions in entries_.
// Positions are stored instead of pointers, so they don't depend on where the vector keeps its
// storage. Pointers and references handed out stay valid only until a later call rebuilds the
// index.
template <typename Entry, typename Id> class db_index {
  public:
    using reader = bool (*)(const std::string &, std::vector<Entry> &, std::vector<db_problem> *);
    db_index(const char *host_path, reader read) : host_path_(host_path), read_(read) {}

    const Entry *by_name(const std::string &name) {
        refresh();
        auto it = by_name_.find(name);
        return it == by_name_.end() ? nullptr : &entries_[it->second];
    }
    const Entry *by_id(Id id) {
        refresh();
        auto it = by_id_.find(id);
        return it == by_id_.end() ? nullptr : &entries_[it->second];
    }
    const std::vector<Entry> &entries() {
        refresh();
        return entries_;
    }

    // Every entry in file order until `fn` returns false.
    template <typename Fn> void for_each(const Fn &fn) {
        // Refreshing happens once, before the walk. A look-up made from inside `fn` would refresh
        // again and could clear the vector being walked, hence the ban on look-ups in callbacks.
        refresh();
        for (const Entry &e : entries_)
            if (!fn(e))
                return;
    }

  private:
    void refresh() {
        std::string real = sys_path(host_path_);
        // The stamp is taken before the file is read. If the file changes between the two steps,
        // the older stamp is kept, so the next look-up sees a difference and reads again.
        auto stamp = file_stamp_of(real);
        if (real == real_ && stamp == stamp_ && built_)
            return;
        entries_.clear();
        by_name_.clear();
        by_id_.clear();
        // Without a stamp nothing is read and the index stays empty. That empty result is
        // remembered too, until a stamp can be had or the path changes.
        if (stamp)
            read_(real, entries_, nullptr);
        by_name_.reserve(entries_.size());
        by_id_.reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            // try_emplace leaves an existing key alone, so the first entry wins: with the same
            // name at positions 2 and 7, the map keeps 2, while entries_ still holds both.
            by_name_.try_emplace(entries_[i].name, i);
            by_id_.try_emplace(id_of(entries_[i]), i);
        }
        real_ = real;
        stamp_ = stamp;
        built_ = true;
    }
    static Id id_of(const passwd_entry &e) { return e.uid.value; }
    static Id id_of(const group_entry &e) { return e.gid.value; }

    const char *host_path_;
    reader read_;
    bool built_ = false;
    std::string real_;
    std::optional<file_stamp> stamp_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> by_name_;
    std::unordered_map<Id, size_t> by_id_;
};

// The index is constructed on the first call and shared by all the pw_ functions here, so one
// parse serves look-ups by name, by uid and whole walks.
db_index<passwd_entry, uid_t> &passwd_index() {
    static db_index<passwd_entry, uid_t> index("/etc/passwd", pw_read_file);
    return index;
}

db_index<group_entry, gid_t> &group_index() {
    static db_index<group_entry, gid_t> index("/etc/group", gr_read_file);
    return index;
}

// Copies the entry out, so the caller's result survives a later rebuild; a null pointer becomes
// nullopt.
template <typename Entry> std::optional<Entry> copy_of(const Entry *e) {
    return e ? std::optional<Entry>(*e) : std::nullopt;
}

template <typename Entry> std::vector<std::string> names_of(const std::vector<Entry> &entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry &e : entries)
        names.push_back(e.name);
    return names;
}

} // namespace

std::vector<std::string> pw_names() {
    return names_of(passwd_index().entries());
}

std::vector<std::string> gr_names() {
    return names_of(group_index().entries());
}

std::optional<passwd_entry> pw_by_uid(uid_t uid) {
    return copy_of(passwd_index().by_id(uid));
}

std::optional<passwd_entry> pw_by_name(const std::string &name) {
    return copy_of(passwd_index().by_name(name));
}

std::optional<group_entry> gr_by_gid(gid_t gid) {
    return copy_of(group_index().by_id(gid));
}

std::optional<group_entry> gr_by_name(const std::string &name) {
    return copy_of(group_index().by_name(name));
}

void pw_for_each(const std::function<bool(const passwd_entry &)> &fn) {
    passwd_index().for_each(fn);
}

void gr_for_each(const std::function<bool(const group_entry &)> &fn) {
    group_index().for_each(fn);
}

uid_t pw_nametoid(const char *name) {
    const passwd_entry *e = name ? passwd_index().by_name(name) : nullptr;
    return e ? e->uid.value : static_cast<uid_t>(-1);
}

const char *pw_idtoname(uid_t uid) {
    // The name is copied into a static string, so a rebuild of the index doesn't disturb it. A
    // later successful call overwrites it, and a failed one leaves it as it was.
    static std::string name;
    const passwd_entry *e = passwd_index().by_id(uid);
    if (!e)
        return nullptr;
    name = e->name;
    return name.c_str();
}

gid_t gr_nametoid(const char *name) {
    const group_entry *e = name ? group_index().by_name(name) : nullptr;
    return e ? e->gid.value : static_cast<gid_t>(-1);
}
