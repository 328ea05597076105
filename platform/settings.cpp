/*
 * Keeps one copy of the platform's settings in memory and rereads the file when its path or stamp
 * changes. platform_settings makes that check at each call, and load turns the "platform" record
 * into a host_settings. A file that is missing or cannot be read gives the defaults.
 */
#include "platform/settings.h"

#include "platform/file_stamp.h"
#include "platform/record_file.h"
#include "platform/sys_path.h"

namespace {
const record_schema &schema() {
    static const record_schema s{{
        field("faketcb", field_type::boolean),
        list_field("nis_user"),
        field("group_name_chars"),
        char_field("runlevel", "0123456sS"),
        field("nodename"),
        field("getpriv_errno"),
        field("auditr_result"),
        field("auditw_errno"),
        list_field("audit_request_errno"),
    }};
    return s;
}

// Keeps a key that is absent (nullopt) apart from one given with an empty value.
std::optional<std::string> value_of(const record &r, const char *key) {
    if (const std::string *v = r.get(key))
        return *v;
    return std::nullopt;
}

host_settings load(const std::string &host_path) {
    host_settings s;
    record_file file;
    record_error error;
    // Read leniently, so a bad line costs only its own setting and the rest still count.
    if (read_records(host_path, schema(), file, error, true) != 0)
        return s;
    const record *r = file.find("platform");
    if (!r)
        return s;
    if (auto v = value_of(*r, "faketcb"))
        s.faketcb = *v == "yes";
    s.nis_users = r->all("nis_user");
    if (auto v = value_of(*r, "group_name_chars"))
        s.group_name_chars = *v;
    // Taking the first character relies on the schema, which admits only one of the listed
    // characters as the value.
    if (auto v = value_of(*r, "runlevel"))
        s.runlevel = (*v)[0];
    s.nodename = value_of(*r, "nodename");
    s.getpriv_errno = value_of(*r, "getpriv_errno");
    s.auditr_result = value_of(*r, "auditr_result");
    s.auditw_errno = value_of(*r, "auditw_errno");
    s.audit_request_errno = r->all("audit_request_errno");
    return s;
}
} // namespace

const host_settings &platform_settings() {
    static host_settings current;
    static std::string loaded_from;
    static std::optional<file_stamp> loaded_stamp;
    std::string real = sys_path(settings_path);
    // The stamp is taken before the load: if the file changes in between, the older stamp is kept
    // and the next call loads again.
    auto stamp = file_stamp_of(real);
    if (real != loaded_from || stamp != loaded_stamp) {
        current = stamp ? load(settings_path) : host_settings{};
        loaded_from = real;
        loaded_stamp = stamp;
    }
    // The reference is to the shared copy, so a later call that reloads changes what an earlier
    // caller sees through it.
    return current;
}
