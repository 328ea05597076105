// The authorisation table is read on first use and again only when its file
// changes; who holds what is read from the file on every question, so a
// grant made by another program counts at once.
#include "platform/authorisation.h"

#include "platform/file_stamp.h"
#include "platform/process_ids.h"
#include "platform/security_db.h"
#include "platform/sys_path.h"
#include "platform/system_defaults.h"
#include "platform/user_db.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// These four change together in build_cmd_priv. The stamp is set only after a complete successful
// build, so a stamp that is present means the rows, size and width belong to that state of the
// file.
std::vector<cmd_priv_entry> table;
int table_size = 0;
int table_width = 0;
std::optional<file_stamp> table_stamp;

const record_schema &table_schema() {
    static const record_schema schema = [] {
        record_schema s;
        s.fields.push_back(int_field("bit", 0, 31));
        s.fields.push_back(field("primary", field_type::boolean));
        s.max_name_length = AUTH_NAME_MAX;
        return s;
    }();
    return schema;
}

const record_schema &holders_schema() {
    static const record_schema schema = [] {
        record_schema s;
        s.fields.push_back(list_field("auth"));
        s.fields.push_back(field("default", field_type::boolean));
        s.max_name_length = 32;
        return s;
    }();
    return schema;
}

bool valid_auth_name(const std::string &name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The table of `file`, or the reason it cannot be one and the line.
std::string table_problem(const record_file &file, std::vector<cmd_priv_entry> &out, int &line) {
    line = file.records.empty() ? 1 : file.records.back().line;
    if (file.records.size() > static_cast<size_t>(AUTH_TABLE_MAX))
        return "more than 32 authorisations";
    // One bit for each number taken: a row with bit=3 sets 0x8, and a second row with bit=3 finds
    // it set and is refused.
    uint32_t used = 0;
    for (const auto &r : file.records) {
        line = r.line;
        if (!valid_auth_name(r.name))
            return "authorisation \"" + r.name + "\" has a character other than a-z, 0-9 and _";
        const std::string *bit = r.get("bit");
        if (!bit)
            return "authorisation \"" + r.name + "\" has no bit";
        // The result is within 0..31 whatever the text holds, which keeps the shifts below
        // defined.
        int n = static_cast<int>(record_integer(*bit, 0, 31).value_or(0));
        if (used & (1u << n))
            return "bit " + *bit + " used twice";
        used |= 1u << n;
        const std::string *primary = r.get("primary");
        out.push_back({r.name, n, primary && *primary == "yes"});
    }
    return "";
}

// Brings the table up to date before searching it, so the returned pointer holds only until a
// later build reloads the rows. A table that cannot be built answers like an unknown name.
const cmd_priv_entry *table_entry(const char *name) {
    if (!name || build_cmd_priv() != 0)
        return nullptr;
    for (const auto &e : table)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The name of the invoking user, from the starting real uid.
std::optional<std::string> invoker() {
    auto pw = pw_by_uid(starting_ruid());
    if (!pw)
        return std::nullopt;
    return pw->name;
}
} // namespace

// References to the private variables, so readers see each rebuild but cannot change the table
// through them.
const std::vector<cmd_priv_entry> &cmd_priv = table;
const int &total_auths = table_size;
const int &widest_auth = table_width;

int build_cmd_priv() {
    // Taken before the read: if the file changes in between, the older stamp is stored and the
    // next call reads the file again.
    auto stamp = file_stamp_of(sys_path(authorisation_table_path));
    if (stamp && table_stamp && *stamp == *table_stamp)
        return 0;
    // Emptied before reading, so each failure below leaves no rows and no stamp, and the next call
    // tries again.
    table.clear();
    table_size = table_width = 0;
    table_stamp.reset();
    record_file file;
    if (read_database(authorisation_table_path, table_schema(), file) != 0)
        return -1;
    // Filled apart from the table, because table_problem may already have added rows when it meets
    // a bad one.
    std::vector<cmd_priv_entry> rows;
    int line = 0;
    std::string why = table_problem(file, rows, line);
    if (!why.empty()) {
        database_value_error(authorisation_table_path, line, why);
        return -1;
    }
    table = std::move(rows);
    table_size = static_cast<int>(table.size());
    for (const auto &e : table)
        table_width = std::max(table_width, static_cast<int>(e.name.size()));
    table_stamp = stamp;
    return 0;
}

// Bit 0 is a valid answer, so test the result against -1 and not as true or false. A name that is
// in the table but not primary also gives -1.
int primary_auth(const char *name) {
    const cmd_priv_entry *e = table_entry(name);
    return e && e->primary ? e->bit : -1;
}

int authorized_user(const char *name) {
    const cmd_priv_entry *e = table_entry(name);
    auto user = invoker();
    if (!e || !user)
        return 0;
    record_file holders;
    // ENOENT alone is let through, so without a holders file the user falls to the defaults below.
    // Other read errors answer 0.
    int rc = read_database(subsystem_auth_path, holders_schema(), holders);
    if (rc != 0 && rc != ENOENT)
        return 0;
    const record *r = holders.find(*user);
    const std::string *use_default = r ? r->get("default") : nullptr;
    // A record without default=yes is final: if it does not list the authorisation the answer is
    // 0, and the defaults are not consulted.
    if (r && !(use_default && *use_default == "yes")) {
        auto held = r->all("auth");
        return std::find(held.begin(), held.end(), e->name) != held.end();
    }
    // The table's bit selects the mask bit: bit=5 needs 0x20 in cmd_auths. Without a default
    // entry, or with its PW1_CMDAUTHS flag clear, the answer is 0.
    prdf_entry *d = getprdfnam("default");
    return d && (d->pw_flg.w1 & PW1_CMDAUTHS) && (d->pw.cmd_auths & (1u << e->bit)) ? 1 : 0;
}

int write_authorizations(const char *name, const char *const *list, int count) {
    if (!name || count < 0 || (count > 0 && !list)) {
        errno = EINVAL;
        return -1;
    }
    // The word is special only when it stands alone; in a longer list it is looked up in the table
    // like other names.
    bool use_default = count == 1 && list[0] && std::strcmp(list[0], "default") == 0;
    if (!use_default)
        for (int i = 0; i < count; ++i)
            if (!table_entry(list[i])) {
                errno = EINVAL;
                return -1;
            }
    // All names have been checked by now, so an unknown one is refused before anything is written.
    bool ok = put_record(subsystem_auth_path, holders_schema(), name, false, [&](record &r) {
        if (use_default)
            r.set("default", "yes");
        else
            for (int i = 0; i < count; ++i) {
                // A name given twice in the list is stored once.
                auto held = r.all("auth");
                if (std::find(held.begin(), held.end(), list[i]) == held.end())
                    r.add("auth", list[i]);
            }
    });
    return ok ? 0 : -1;
}

void check_authorisations(std::vector<std::string> &findings) {
    // Without a usable table every authorisation would look unknown, so only the passwd check
    // reports anything then.
    bool have_table = build_cmd_priv() == 0;
    record_file holders;
    if (read_database(subsystem_auth_path, holders_schema(), holders) != 0)
        return;
    for (const auto &r : holders.records) {
        if (!pw_by_name(r.name))
            findings.push_back(std::string(subsystem_auth_path) + ": " + r.name +
                               " holds authorisations but has no passwd entry");
        for (const auto &f : r.fields)
            if (have_table && f.key == "auth" && !table_entry(f.value.c_str()))
                findings.push_back(std::string(subsystem_auth_path) + ":" + std::to_string(f.line) + ": \"" +
                                   f.value + "\" is not in the authorisation table");
    }
}
