// The one System Defaults entry.  getprdfnam reads the file every call, so
// a change by another program is seen at once; the file is small.
#include "platform/system_defaults.h"

#include "platform/security_db.h"

#include <climits>

namespace {
constexpr long long u16_max = 65535;

// The keys differ from a terminal record's by their tty_ prefix, but they fill the same tc_fields
// and TC_ flags, so terminal_control.cpp can copy this part into dflt unchanged.
const field_bindings<tc_fields> &tty_bindings() {
    using F = tc_fields;
    static const field_bindings<tc_fields> b = {
        bind_field("tty_max_tries", field_type::integer, 0, TC_MAXTRIES, &F::max_tries, 0, u16_max),
        bind_field("tty_delay", field_type::integer, 0, TC_DELAY, &F::delay, INT_MIN, INT_MAX),
        bind_field("tty_timeout", field_type::integer, 0, TC_TIMEOUT, &F::timeout, 0, u16_max),
        bind_field("tty_locked", field_type::boolean, 0, TC_LOCK, &F::locked),
    };
    return b;
}

const field_bindings<sys_fields> &sys_bindings() {
    using F = sys_fields;
    static const field_bindings<sys_fields> b = {
        bind_field("sys_setting1", field_type::boolean, 0, SYS_SETTING1, &F::setting1),
        bind_field("sys_setting2", field_type::boolean, 0, SYS_SETTING2, &F::setting2),
        bind_field("sys_length", field_type::integer, 0, SYS_LENGTH, &F::length, 0, u16_max),
    };
    return b;
}

const record_schema &prdf_schema() {
    // Built once, on the first call. decode and putprdfnam go through the same three tables, so a
    // new part has to be added in all three places.
    static const record_schema schema = [] {
        record_schema s;
        add_to_schema(s, pw_field_bindings());
        add_to_schema(s, tty_bindings());
        add_to_schema(s, sys_bindings());
        s.max_name_length = PRPW_NAME_MAX;
        return s;
    }();
    return schema;
}

// Clears e first, so a key the record lacks keeps its initial value and a clear flag. After a
// false return e may be partly filled, and getprdfnam does not hand it out.
bool decode(const std::string &path, const record &r, prdf_entry &e) {
    e = {};
    e.name = r.name;
    for (const auto &f : r.fields) {
        // The tables are tried in turn until one takes the field. When none does,
        // database_value_error decides whether the line is skipped or the whole entry fails.
        bool ok = decode_field(pw_field_bindings(), f, e.pw, e.pw_flg) ||
                  decode_field(tty_bindings(), f, e.tc, e.tc_flg) ||
                  decode_field(sys_bindings(), f, e.sys, e.sys_flg);
        if (!ok && !database_value_error(path, f.line, "bad value of \"" + f.key + "\""))
            return false;
    }
    return true;
}

// Static because getprdfnam returns a pointer to it.
prdf_entry found;
prdf_entry defaults; // what agetdefault read
} // namespace

prdf_entry *getprdfnam(const char *name) {
    if (!name)
        return nullptr;
    record_file file;
    if (read_database(system_defaults_path, prdf_schema(), file) != 0)
        return nullptr;
    const record *r = file.find(name);
    if (!r || !decode(system_defaults_path, *r, found))
        return nullptr;
    return &found;
}

int putprdfnam(const char *name, const prdf_entry *entry) {
    if (!name || !entry)
        return 0;
    // The false is the remove argument (compare putprtcnam): a System Defaults record is written
    // here, never deleted.
    return put_record(system_defaults_path, prdf_schema(), name, false, [&](record &r) {
        encode_fields(pw_field_bindings(), entry->pw, entry->pw_flg, r);
        encode_fields(tty_bindings(), entry->tc, entry->tc_flg, r);
        encode_fields(sys_bindings(), entry->sys, entry->sys_flg, r);
    });
}

void setprdfent() {
    defaults = {};
}

void endprdfent() {
    defaults = {};
}

int agetdefault() {
    prdf_entry *d = getprdfnam("default");
    // Copied, because a later getprdfnam, such as the one behind getprtcnam, overwrites what d
    // points to. Without an entry the copy is cleared, so the readers below do not return values
    // from an earlier read.
    defaults = d ? *d : prdf_entry{};
    return d ? 1 : 0;
}

// Either pointer may be null when the caller wants just the other part. After setprdfent or
// endprdfent the values are the initial ones until agetdefault is called again.
void read_pw_fields(pw_fields *fields, pw_flags *flags) {
    if (fields)
        *fields = defaults.pw;
    if (flags)
        *flags = defaults.pw_flg;
}

void read_tc_fields(tc_fields *fields, tc_flags *flags) {
    if (fields)
        *fields = defaults.tc;
    if (flags)
        *flags = defaults.tc_flg;
}
