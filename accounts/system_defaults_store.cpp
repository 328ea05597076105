/*
 * Reads and writes a whole System Defaults entry, with audit records for a missing entry and for a
 * successful write, and supplies the node name and the rule for the system length. Errors are
 * returned as text in the caller's buffer, with null for success. A read copies the entry out
 * before it calls endprdfent; a write first adjusts the caller's own entry in place and then
 * stores it.
 */
#include "accounts/system_defaults_store.h"

#include <sys/utsname.h>

#include <cstdio>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/control_rules.h"
#include "platform/audit_records.h"
#include "platform/quiet_zone.h"
#include "platform/system_defaults.h"
#include "seclayer/diagnostics.h"
#include "seclayer/text_utils.h"

namespace {

// The kernel privileges no screen offers: 4 is always granted, 5 never.
constexpr uint32_t PRIV_ALWAYS = 0x10;
constexpr uint32_t PRIV_NEVER = 0x20;
constexpr size_t NODE_NAME_MAX = 8;
constexpr int SYS_LENGTH_MAX = 10;
// The missing-resource code of a missing System Defaults entry.
constexpr int NO_DEFAULTS = 18;

const char *named_error(char *errbuf, size_t len, const char *text, const char *name) {
    std::snprintf(errbuf, len, "%s: %s", text, name);
    return errbuf;
}

} // namespace

const char *read_system_defaults(prdf_entry *copy, const char *name, char *errbuf, size_t len) {
    const prdf_entry *found = getprdfnam(name);
    if (found)
        *copy = *found;
    endprdfent();
    return found ? nullptr : missing_system_defaults(copy, name, errbuf, len);
}

const char *missing_system_defaults(prdf_entry *copy, const char *name, char *errbuf, size_t len) {
    const char *text = control_text("missing,upd_defs");
    sa_audit_no_resource(name, NO_DEFAULTS, text);
    *copy = prdf_entry{};
    return named_error(errbuf, len, text, name);
}

const char *write_system_defaults(prdf_entry *entry, const char *name, char *errbuf, size_t len) {
    if (!(entry->pw_flg.w1 & PW1_PASSWORD)) {
        entry->pw.password = "*";
        entry->pw_flg.w1 |= PW1_PASSWORD;
    }
    // For example, 0x28 becomes 0x38 when bit 4 is added and 0x18 when bit 5 is removed.
    entry->pw.kernel_privs = (entry->pw.kernel_privs | PRIV_ALWAYS) & ~PRIV_NEVER;
    enter_quiet_zone();
    int stored = putprdfnam(name, entry);
    // The success record is written inside the quiet zone, and both outcomes pass the same exit
    // below.
    if (stored)
        sa_audit_subsystem(0, name, control_text("defok-audit,upd_defs"));
    exit_quiet_zone();
    return stored ? nullptr : named_error(errbuf, len, control_text("failed,upd_defs"), name);
}

const char *node_name() {
    static std::string name;
    static bool known = false;
    if (!known) {
        struct utsname u {};
        if (uname(&u) == 0)
            name = std::string(u.nodename).substr(0, NODE_NAME_MAX);
        // A failed or empty answer is not remembered, so the next call asks again.
        known = !name.empty();
    }
    return known ? name.c_str() : control_text("UNKNOWN,*");
}

bool str_to_sys_length(const char *text, unsigned *out) {
    int value = 0;
    // `*out` is left alone on failure, so callers start it with a value of their own.
    if (!text || !str_to_int_range(text, 1, SYS_LENGTH_MAX, &value))
        return false;
    *out = static_cast<unsigned>(value);
    return true;
}

char *sys_length_text(unsigned length, char *buf, size_t len) {
    std::snprintf(buf, len, "%u", length);
    return buf;
}

const char *check_sys_length(const char *text, char *buf, size_t len) {
    unsigned value = 0;
    if (str_to_sys_length(text, &value))
        return nullptr;
    return rule_text(buf, len,
                     format_message(control_text("length-fmt,syscheck"), "d", SYS_LENGTH_MAX).c_str());
}
