// Every terminal in one file: the file is small, and a put rewrites it whole
// under the writer's lock, so two programs changing two terminals at once
// both keep their change.
#include "platform/terminal_control.h"

#include "platform/security_db.h"
#include "platform/system_defaults.h"

#include <climits>

namespace {
using F = tc_fields;
constexpr long long u16_max = 65535;

const field_bindings<tc_fields> &tc_bindings() {
    // The upper bound u16_max matches the uint16_t fields: 65536 stored in one would wrap to 0.
    static const field_bindings<tc_fields> b = {
        bind_field("last_login_uid", field_type::id, 0, TC_SUCC_UID, &F::last_login_uid),
        bind_field("last_login", field_type::time, 0, TC_SUCC_TIME, &F::last_login),
        bind_field("last_bad_uid", field_type::id, 0, TC_FAIL_UID, &F::last_bad_uid),
        bind_field("last_bad_login", field_type::time, 0, TC_FAIL_TIME, &F::last_bad_login),
        bind_field("last_logout_uid", field_type::id, 0, TC_OUT_UID, &F::last_logout_uid),
        bind_field("last_logout", field_type::time, 0, TC_OUT_TIME, &F::last_logout),
        bind_field("bad_logins", field_type::integer, 0, TC_FAILURES, &F::bad_logins, 0, u16_max),
        bind_field("max_tries", field_type::integer, 0, TC_MAXTRIES, &F::max_tries, 0, u16_max),
        bind_field("delay", field_type::integer, 0, TC_DELAY, &F::delay, INT_MIN, INT_MAX),
        bind_field("locked", field_type::boolean, 0, TC_LOCK, &F::locked),
        bind_field("timeout", field_type::integer, 0, TC_TIMEOUT, &F::timeout, 0, u16_max),
    };
    return b;
}

const record_schema &prtc_schema() {
    static const record_schema schema = [] {
        record_schema s;
        add_to_schema(s, tc_bindings());
        // "valid" fills no field of tc_fields, so it has no binding. It is added to the schema by
        // hand and decode handles it apart from the others.
        s.fields.push_back(field("valid", field_type::boolean));
        s.max_name_length = PRTC_NAME_MAX;
        return s;
    }();
    return schema;
}

// The entry of a record, its default part from `defaults`.  False when the
// file is unreadable for a value the entry cannot take.
bool decode(const record &r, const prdf_entry *defaults, prtc_entry &e) {
    e = {};
    e.own.name = r.name;
    // A record counts as valid by being there, so the flag starts set and a "valid" line with "no"
    // clears it.
    e.own_flags = TC_NAME;
    for (const auto &f : r.fields) {
        if (f.key == "valid") {
            if (f.value == "no") {
                e.own_flags &= ~TC_NAME;
                continue;
            }
            // When the error is tolerated the line has no effect: TC_NAME stays set and the loop
            // goes on.
            if (!database_value_error(terminal_control_path, f.line, "\"valid\" can only be \"no\""))
                return false;
        } else if (!decode_field(tc_bindings(), f, e.own, e.own_flags) &&
                   !database_value_error(terminal_control_path, f.line, "bad value of \"" + f.key + "\"")) {
            return false;
        }
    }
    // With null defaults, dflt keeps its initial values and dflt_flags stays 0, which reads as no
    // default being set.
    if (defaults) {
        e.dflt = defaults->tc;
        e.dflt_flags = defaults->tc_flg;
    }
    return true;
}

// Shared by getprtcnam and getprtcent: a lookup by name in the middle of a walk overwrites the
// entry the walk last returned.
prtc_entry found;
record_walk walk;
prdf_entry walk_defaults;
bool walk_has_defaults = false;

// Copies the defaults into storage the caller owns, since getprdfnam's own entry changes with its
// next read. Returns null, leaving the copy untouched, when there is no readable entry.
const prdf_entry *defaults_now(prdf_entry &copy) {
    prdf_entry *d = getprdfnam("default");
    if (!d)
        return nullptr;
    copy = *d;
    return &copy;
}
} // namespace

prtc_entry *getprtcnam(const char *name) {
    if (!name)
        return nullptr;
    record_file file;
    if (read_database(terminal_control_path, prtc_schema(), file) != 0)
        return nullptr;
    const record *r = file.find(name);
    prdf_entry copy;
    // The test of r comes first, so the System Defaults file is not read for a terminal without a
    // record.
    if (!r || !decode(*r, defaults_now(copy), found))
        return nullptr;
    return &found;
}

int putprtcnam(const char *name, const prtc_entry *entry) {
    if (!name || !entry || std::string_view(name).size() > PRTC_NAME_MAX)
        return 0;
    // An entry read from a record marked "valid" "no" comes back without TC_NAME, so putting it
    // back unchanged deletes the record. Set the flag first to keep it.
    bool remove = !(entry->own_flags & TC_NAME);
    return put_record(terminal_control_path, prtc_schema(), name, remove,
                      [&](record &r) { encode_fields(tc_bindings(), entry->own, entry->own_flags, r); });
}

void setprtcent() {
    walk.reset();
}

prtc_entry *getprtcent() {
    // The defaults are read once, before the first record, so the entries of one walk carry the
    // same defaults even if that file changes meanwhile. This test must stay ahead of walk.next,
    // which starts the walk.
    if (!walk.started())
        walk_has_defaults = defaults_now(walk_defaults) != nullptr;
    const record *r = walk.next(terminal_control_path, prtc_schema());
    if (!r)
        return nullptr;
    // A record that cannot be decoded ends the walk with null, the same result as the end of the
    // file.
    if (!decode(*r, walk_has_defaults ? &walk_defaults : nullptr, found)) {
        walk.finish();
        return nullptr;
    }
    return &found;
}

void endprtcent() {
    walk.reset();
}
