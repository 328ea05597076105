// One small file for each account, so changing one account on a host of
// 100,000 rewrites one small file, and a reader of one account opens one.
#include "platform/protected_password.h"

#include "platform/security_db.h"
#include "platform/sys_path.h"
#include "platform/system_defaults.h"

#include <climits>
#include <dirent.h>
#include <memory>
#include <vector>

namespace {
using F = pw_fields;
// Bounds bad_logins and max_tries, whose fields are uint16_t, so a larger number is refused
// instead of being cut.
constexpr long long u16_max = 65535;

const std::string auth_dir = "/tcb/files/auth";

// Built once from the same bindings that decode and encode use, so a key added there is known to
// the reader and the writer together.
const record_schema &prpw_schema() {
    static const record_schema schema = [] {
        record_schema s;
        add_to_schema(s, pw_field_bindings());
        s.max_name_length = PRPW_NAME_MAX;
        return s;
    }();
    return schema;
}

// A name that can be a file name and cannot be taken for one of the record
// writer's own files (".<name>.XXXXXX", "<name>.lock").
bool usable_name(std::string_view name) {
    if (name.empty() || name.size() > PRPW_NAME_MAX || name[0] == '.')
        return false;
    // "a.lock" is refused, while "clock" passes because the dot is part of the test.
    if (name.size() >= 5 && name.substr(name.size() - 5) == ".lock")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0' || c == '\n')
            return false;
    return true;
}

std::string one_record_only(const std::string &name) {
    return "the file must hold the one record [" + name + "]";
}

// Fills `entry` from the account's record; the default part comes from
// `defaults`.  False when the file is unreadable.
bool entry_from_file(const std::string &path, const std::string &name, const prdf_entry *defaults,
                     prpw_entry &entry) {
    // The file is parsed before `entry` is cleared, so a file that cannot be read leaves the
    // previous entry as it was; a failure further down does not.
    record_file file;
    if (read_database(path, prpw_schema(), file) != 0)
        return false;
    entry = {};
    const record *r = file.find(name);
    if (file.records.size() != 1 || !r) {
        int line = file.records.empty() ? 1 : file.records.front().line;
        if (!database_value_error(path, line, one_record_only(name)) || !r)
            return false;
    }
    // The name comes from the header and has no binding, so its flag is set by hand here.
    entry.own.name = name;
    entry.own_flags.w1 = PW1_NAME;
    for (const auto &f : r->fields)
        if (!decode_field(pw_field_bindings(), f, entry.own, entry.own_flags) &&
            !database_value_error(path, f.line, "bad value of \"" + f.key + "\""))
            return false;
    // Without System Defaults the default part stays zero with clear flags, as the reset above
    // left it.
    if (defaults) {
        entry.dflt = defaults->pw;
        entry.dflt_flags = defaults->pw_flg;
    }
    return true;
}

// The System Defaults for a read of protected entries: a copy, so the
// caller's own use of getprdfnam's storage is left alone.
std::unique_ptr<prdf_entry> current_defaults() {
    prdf_entry *d = getprdfnam("default");
    return d ? std::make_unique<prdf_entry>(*d) : nullptr;
}

// Shared by getprpwnam, getprpwuid and the walk: a read through one overwrites the entry another
// returned.
prpw_entry found;

// The walk: the directories of /tcb/files/auth, and the files of each.
struct prpw_walk {
    // Held in reverse, so that taking from the back gives directory order without shifting the
    // rest.
    std::vector<std::string> names; // the accounts still to read
    // Read once at the start, so every entry of one walk carries the same defaults.
    std::unique_ptr<prdf_entry> defaults;
    // Tells a walk not yet begun from one that has run out of names; both have an empty list.
    bool started = false;
    // Set by a file with an error; getprpwent then gives null until the walk is reset.
    bool ended = false;
};
prpw_walk walk;

std::vector<std::string> directory_names(const std::string &host_dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened counts as empty, so the walk just finds no accounts there.
    DIR *d = opendir(sys_path(host_dir).c_str());
    if (!d)
        return names;
    // Leaves out "." and ".." and also the record writer's temporary files, whose names start with
    // a dot.
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
    closedir(d);
    return names;
}

void start_walk() {
    walk = {};
    walk.started = true;
    walk.defaults = current_defaults();
    std::vector<std::string> dirs = directory_names(auth_dir);
    // With a1 and a2 listed in a, then b1 in b, the names are pushed as b1, a2, a1 and later taken
    // as a1, a2, b1.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        if (it->size() != 1)
            continue;
        std::vector<std::string> files = directory_names(auth_dir + "/" + *it);
        // A file under the wrong letter is passed over: prpw_file_path would build a path under
        // its own first letter, not the one listed here.
        for (auto f = files.rbegin(); f != files.rend(); ++f)
            if (usable_name(*f) && (*f)[0] == (*it)[0])
                walk.names.push_back(*f);
    }
}
} // namespace

const field_bindings<pw_fields> &pw_field_bindings() {
    // The number after the type picks the flag word, w1 or w2, that holds the PW1_ or PW2_ bit
    // beside it. Bit values repeat between the words, so the two must agree.
    static const field_bindings<pw_fields> b = {
        bind_field("uid", field_type::id, 1, PW1_UID, &F::uid),
        bind_field("password", field_type::text, 1, PW1_PASSWORD, &F::password),
        bind_field("owner", field_type::text, 1, PW1_OWNER, &F::owner, 0, 0, PRPW_NAME_MAX),
        bind_field("type", field_type::mask, 1, PW1_TYPE, &F::type),
        bind_field("pw_changer", field_type::id, 1, PW1_PWCHANGER, &F::pw_changer),
        bind_field("nice", field_type::integer, 1, PW1_NICE, &F::nice, INT_MIN, INT_MAX),
        bind_field("cmd_auths", field_type::mask, 1, PW1_CMDAUTHS, &F::cmd_auths),
        bind_field("kernel_privs", field_type::mask, 1, PW1_KPRIVS, &F::kernel_privs),
        bind_field("audit_control", field_type::mask, 1, PW1_AUDITCTL, &F::audit_control),
        bind_field("audit_disp", field_type::mask, 1, PW1_AUDITDISP, &F::audit_disp),
        bind_field("min_change", field_type::span, 1, PW1_MINCHANGE, &F::min_change),
        bind_field("max_pw_len", field_type::integer, 1, PW1_MAXLEN, &F::max_pw_len, INT_MIN, INT_MAX),
        bind_field("expire", field_type::span, 1, PW1_EXPIRE, &F::expire),
        bind_field("lifetime", field_type::span, 1, PW1_LIFETIME, &F::lifetime),
        bind_field("last_change", field_type::time, 1, PW1_LASTCHANGE, &F::last_change),
        bind_field("last_bad_change", field_type::time, 1, PW1_LASTBADCHANGE, &F::last_bad_change),
        bind_field("last_login", field_type::time, 2, PW2_LASTLOGIN, &F::last_login),
        bind_field("last_bad_login", field_type::time, 2, PW2_LASTBADLOGIN, &F::last_bad_login),
        bind_field("may_choose", field_type::boolean, 2, PW2_MAYCHOOSE, &F::may_choose),
        bind_field("may_generate", field_type::boolean, 2, PW2_MAYGEN, &F::may_generate),
        bind_field("restricted", field_type::boolean, 2, PW2_RESTRICT, &F::restricted),
        bind_field("null_pw_ok", field_type::boolean, 2, PW2_NULLPW, &F::null_pw_ok),
        bind_field("bad_logins", field_type::integer, 2, PW2_BADLOGINS, &F::bad_logins, 0, u16_max),
        bind_field("locked", field_type::boolean, 2, PW2_LOCK, &F::locked),
        bind_field("max_tries", field_type::integer, 2, PW2_MAXTRIES, &F::max_tries, 0, u16_max),
        bind_field("pw_option", field_type::boolean, 2, PW2_OPTION, &F::pw_option),
    };
    return b;
}

std::string prpw_file_path(const std::string &name) {
    if (!usable_name(name))
        return "";
    // "adm1" becomes /tcb/files/auth/a/adm1; usable_name has already ruled out the empty name that
    // would have no first character.
    return auth_dir + "/" + name[0] + "/" + name;
}

prpw_entry *getprpwnam(const char *name) {
    std::string path = name ? prpw_file_path(name) : "";
    if (path.empty())
        return nullptr;
    auto defaults = current_defaults();
    return entry_from_file(path, name, defaults.get(), found) ? &found : nullptr;
}

// Uses the one shared walk, so a caller in the middle of its own walk loses its place. An account
// file with an error met before the match ends the search with null.
prpw_entry *getprpwuid(uid_t uid) {
    setprpwent();
    prpw_entry *e;
    // The flag is tested as well as the value: an entry with no uid of its own holds 0 and would
    // otherwise match a search for uid 0.
    while ((e = getprpwent()) && !((e->own_flags.w1 & PW1_UID) && e->own.uid == uid)) {
    }
    // Clears only the walk; `e` points into `found`, which stays filled.
    endprpwent();
    return e;
}

int putprpwnam(const char *name, const prpw_entry *entry) {
    std::string path = name && entry ? prpw_file_path(name) : "";
    if (path.empty())
        return 0;
    return update_database(path, prpw_schema(), [&](record_file &file) {
        // A file with no record is accepted, which is how a new account is written. One holding
        // other records is refused whatever database_value_error answers, since the clear below
        // would lose them.
        if (file.records.size() > 1 || (file.records.size() == 1 && file.records[0].name != name)) {
            database_value_error(path, file.records[0].line, one_record_only(name));
            return EBADMSG;
        }
        // The record is rebuilt from `entry` alone, so a caller that changes one field must pass
        // the others too, normally from a copy of what getprpwnam gave.
        file.records.clear();
        record &r = file.add(name);
        encode_fields(pw_field_bindings(), entry->own, entry->own_flags, r);
        return 0;
    });
}

void setprpwent() {
    walk = {};
}

prpw_entry *getprpwent() {
    if (!walk.started)
        start_walk();
    // Goes on to the next name only when a read failed without leaving an error text.
    while (!walk.ended && !walk.names.empty()) {
        std::string name = std::move(walk.names.back());
        walk.names.pop_back();
        std::string path = prpw_file_path(name);
        if (entry_from_file(path, name, walk.defaults.get(), found))
            return &found;
        // A file that went away since the directory was listed is no error.
        if (!pf_db_error().empty())
            walk.ended = true;
    }
    return nullptr;
}

void endprpwent() {
    walk = {};
}
