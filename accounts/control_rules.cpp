/*
 * Converts login and password limits between screen text and stored values, and turns lists of
 * privilege and authorisation names into bit masks and back. For the limits, a str_to function
 * parses, its text function shows the value again, and a check function runs the same parse and
 * returns null or a message. The last part keeps an account's primary authorisations and its
 * membership of the groups named after them in step, in either direction. Messages are looked up
 * through one shared module word, so set_control_module affects every later lookup made with it.
 */
#include "accounts/control_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "accounts/account_messages.h"
#include "accounts/group_membership.h"
#include "platform/authorisation.h"
#include "platform/kernel_privileges.h"
#include "platform/system_defaults.h"
#include "seclayer/account_rules.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/plist.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

std::string control_module = "auth";

const char *text_of(const char *message_routine) {
    return auth_text((std::string(message_routine) + "," + control_module).c_str());
}

const char *error_into(char *buf, size_t len, const char *message_routine) {
    return rule_text(buf, len, text_of(message_routine));
}

// A formatted message: the text as a format of the given conversions.
template <typename... Args>
const char *format_into(char *buf, size_t len, const char *message_routine, const char *conversions,
                        Args... args) {
    return rule_text(buf, len, format_message(text_of(message_routine), conversions, args...).c_str());
}

// Null text counts as out of range, so the parsers built on this refuse it unless they accept the
// keyword first.
bool in_range(const char *text, int low, int high, int *out) {
    return text && str_to_int_range(text, low, high, out);
}

// Zero stands for "no limit" and is shown as the keyword. Any other value goes through `format`,
// which must take exactly one unsigned.
char *keyword_or(unsigned value, const char *format, char *buf, size_t len) {
    if (value == 0)
        return rule_text(buf, len, text_of("infinite,*"));
    std::snprintf(buf, len, format, value);
    return buf;
}

} // namespace

// The word is copied, so the caller's string need not outlive the call, but it must not be null.
void set_control_module(const char *module) {
    control_module = module;
}

const char *control_text(const char *message_routine) {
    return text_of(message_routine);
}

// The pointer is into the shared string and may go stale at the next set_control_module.
const char *control_module_word() {
    return control_module.c_str();
}

// Null, empty and blank text count as the keyword, so clearing a field means "no limit". Otherwise
// the text is trimmed of spaces and tabs before it is matched.
bool matches_keyword(const char *text) {
    std::string t = text ? text : "";
    size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos)
        return true;
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    return prefix_match(t.c_str(), text_of("infinite,*")) > 0;
}

// The result 0 is reached only through the keyword, since a typed 0 is below the range. On refusal
// `out` is left alone.
bool str_to_login_tries(const char *text, unsigned *out) {
    int value = 0;
    if (matches_keyword(text))
        value = 0;
    else if (!in_range(text, 1, 99, &value))
        return false;
    *out = static_cast<unsigned>(value);
    return true;
}

char *login_tries_text(unsigned tries, char *buf, size_t len) {
    return keyword_or(tries, "%u", buf, len);
}

const char *check_login_tries(const char *text, char *buf, size_t len) {
    unsigned tries;
    return str_to_login_tries(text, &tries) ? nullptr : format_into(buf, len, "tries-fmt,logcheck", "d", 99);
}

// The keyword is not accepted here: 0 is an ordinary delay, and a blank field is not read as one.
bool str_to_login_delay(const char *text, long *out) {
    int value = 0;
    if (!in_range(text, 0, 600, &value))
        return false;
    *out = value;
    return true;
}

char *login_delay_text(long delay, char *buf, size_t len) {
    std::snprintf(buf, len, "%ld", delay);
    return buf;
}

const char *check_login_delay(const char *text, char *buf, size_t len) {
    long delay;
    return str_to_login_delay(text, &delay) ? nullptr : error_into(buf, len, "delay,logcheck");
}

// Both the keyword and a typed 0 give 0, which login_timeout_text shows as the keyword. The limit
// of 600 fits an unsigned short.
bool str_to_login_timeout(const char *text, unsigned short *out) {
    int value = 0;
    if (!matches_keyword(text) && !in_range(text, 0, 600, &value))
        return false;
    *out = static_cast<unsigned short>(value);
    return true;
}

char *login_timeout_text(unsigned short timeout, char *buf, size_t len) {
    return keyword_or(timeout, "%u", buf, len);
}

const char *check_login_timeout(const char *text, char *buf, size_t len) {
    unsigned short timeout;
    return str_to_login_timeout(text, &timeout) ? nullptr : error_into(buf, len, "timeout,logcheck");
}

// The bounds 5 and 80 are repeated in check_max_password_length's message, so change them
// together.
bool str_to_max_password_length(const char *text, int *out) {
    return in_range(text, 5, 80, out);
}

char *max_password_length_text(int length, char *buf, size_t len) {
    std::snprintf(buf, len, "%d", length);
    return buf;
}

const char *check_max_password_length(const char *text, char *buf, size_t len) {
    int length;
    return str_to_max_password_length(text, &length)
               ? nullptr
               : format_into(buf, len, "max-fmt,passcheck", "dd", 5, 80);
}

// Takes days and stores seconds: 7 becomes 7 * SECONDS_A_DAY. A blank field does not stand for 0
// here, unlike in str_to_limit_password_time.
bool str_to_days(const char *text, time_t *out) {
    int days = 0;
    if (!in_range(text, 0, 365, &days))
        return false;
    *out = days * SECONDS_A_DAY;
    return true;
}

// Division drops any part of a day, so a day and a half shows as 1.
char *days_text(time_t seconds, char *buf, size_t len) {
    std::snprintf(buf, len, "%d", static_cast<int>(seconds / SECONDS_A_DAY));
    return buf;
}

const char *check_days(const char *text, char *buf, size_t len) {
    time_t seconds;
    return str_to_days(text, &seconds) ? nullptr : error_into(buf, len, "1year,passcheck");
}

// Zero seconds means no limit and comes from the keyword or a blank field; a typed 0 is refused.
bool str_to_limit_password_time(const char *text, time_t *out) {
    int days = 0;
    if (!matches_keyword(text) && !in_range(text, 1, 365, &days))
        return false;
    *out = days * SECONDS_A_DAY;
    return true;
}

char *limit_days_text(time_t seconds, char *buf, size_t len) {
    return keyword_or(static_cast<unsigned>(seconds / SECONDS_A_DAY), "%u", buf, len);
}

const char *check_limit_days(const char *text, char *buf, size_t len) {
    time_t seconds;
    return str_to_limit_password_time(text, &seconds) ? nullptr : error_into(buf, len, "limit,passcheck");
}

// Counts whole days from `second` to `first`, rounding toward zero; the result is negative when
// `first` is the earlier.
char *days_between_text(time_t first, time_t second, char *buf, size_t len) {
    std::snprintf(buf, len, "%d", static_cast<int>((first - second) / SECONDS_A_DAY));
    return buf;
}

// Parses all three texts before comparing them, and stores the results only when every rule holds,
// so a refusal leaves the caller's values untouched.
const char *check_password_times(const char *min_text, const char *expire_text, const char *lifetime_text,
                                 time_t *min, time_t *expire, time_t *lifetime, char *buf, size_t len) {
    time_t m = 0, e = 0, l = 0;
    if (!str_to_days(min_text, &m))
        return error_into(buf, len, "minchange,passcheck");
    if (!str_to_limit_password_time(expire_text, &e))
        return error_into(buf, len, "expire,passcheck");
    if (!str_to_limit_password_time(lifetime_text, &l))
        return error_into(buf, len, "lifetime,passcheck");
    // A password must become changeable before it expires: minimum 7 with expiry 7 is refused, 7
    // with 8 passes. No expiry puts no bound on the minimum.
    if (e != 0 && m >= e)
        return error_into(buf, len, "expire<=min,passcheck");
    // A limited lifetime needs an expiry no later than itself: expiry 60 with lifetime 30 is
    // refused, as is no expiry with lifetime 30, while 60 with 60 passes.
    if (l != 0 && (e == 0 || e > l))
        return error_into(buf, len, "life<expire,passcheck");
    *min = m;
    *expire = e;
    *lifetime = l;
    return nullptr;
}

// ---- names and masks ----------------------------------------------------------

namespace {

constexpr int UNKNOWN_SHOWN_MAX = 10;

// Looks each name up with `bit_of` (-1 for an unknown name).
template <typename BitOf>
const char *names_to_mask(plist *names, char *buf, size_t len, uint32_t *mask, int *known, const char *header,
                          BitOf bit_of) {
    // A null list is reported as a failed allocation, so callers can pass on a freshly built list
    // without testing it.
    if (!names)
        return rule_text(buf, len, auth_std.allocfailed);
    *mask = 0;
    std::vector<const char *> unknown;
    int missing = 0;
    for (int i = 0; i < plist_count(names); ++i) {
        const char *name = plist_at(names, i);
        int bit = bit_of(name);
        if (bit >= 0) {
            *mask |= 1u << bit;
        } else {
            // Every unknown name is counted, but only the first ten are kept for the warning box.
            ++missing;
            if (static_cast<int>(unknown.size()) < UNKNOWN_SHOWN_MAX)
                unknown.push_back(name);
        }
    }
    // Counts list items and not bits, so a repeated known name counts twice. It is set, like the
    // mask, even when the call goes on to refuse unknown names.
    if (known)
        *known = plist_count(names) - missing;
    if (!missing)
        return nullptr;
    // The null ends the list of names handed to the box.
    unknown.push_back(nullptr);
    warn_box(unknown.data(), auth_text("ERROR,*,wem"), 0, "%s:\n", text_of(header));
    return rule_refused(buf, len);
}

int sys_priv_bit(const char *name) {
    for (const auto &p : sys_priv)
        if (std::strcmp(p.name, name) == 0)
            return p.number;
    return -1;
}

int cmd_priv_bit(const char *name) {
    for (const auto &a : cmd_priv)
        if (a.name == name)
            return a.bit;
    return -1;
}

} // namespace

const char *priv_names_to_mask(plist *names, char *buf, size_t len, uint32_t *mask, int *known) {
    return names_to_mask(names, buf, len, mask, known, "unksys,privs", sys_priv_bit);
}

const char *auth_names_to_mask(plist *names, char *buf, size_t len, uint32_t *mask, int *known) {
    // The names are looked up in cmd_priv, so the table has to be built first.
    build_cmd_priv();
    return names_to_mask(names, buf, len, mask, known, "unkcmd,privs", cmd_priv_bit);
}

// Sorting brings equal names together before the duplicates are dropped.
void sort_unique_names(plist *names) {
    plist_sort(names, plist_strcmp);
    plist_unique(names, plist_strcmp);
}

// Numbers 4 and 5 are left out because update_prpw fixes them itself, and numbers from 8 up are
// left out too. A mask of 0x31 therefore yields only what number 0 names.
plist *kernel_priv_names(uint32_t mask) {
    plist *names = plist_new_strs(8, 4);
    for (const auto &p : sys_priv)
        if (p.number != 4 && p.number != 5 && p.number < 8 && (mask >> p.number & 1))
            plist_append(names, p.name);
    sort_unique_names(names);
    return names;
}

// Returns null when the authorisation table cannot be built. Otherwise the list is new and the
// caller's to free.
plist *auth_names(uint32_t mask) {
    if (build_cmd_priv() != 0)
        return nullptr;
    plist *names = plist_new_strs(AUTH_TABLE_MAX, 4);
    for (const auto &a : cmd_priv)
        if (mask >> a.bit & 1)
            plist_append(names, a.name.c_str());
    sort_unique_names(names);
    return names;
}

// ---- primary authorisations through groups -----------------------------------------

namespace {

struct group_auth {
    std::string name;
    int bit;
    gid_t gid; // of the group with the authorisation's name, or -1
};

// Built once and then kept, so group ids are not looked up again. If the authorisation table
// cannot be built, this returns an empty list and the next call tries again.
const std::vector<group_auth> &primary_group_auths() {
    static std::vector<group_auth> table;
    static bool built = false;
    if (!built && build_cmd_priv() == 0) {
        for (const auto &a : cmd_priv)
            if (primary_auth(a.name.c_str()) >= 0)
                table.push_back({a.name, a.bit, gr_nametoid(a.name.c_str())});
        built = true;
    }
    return table;
}

bool list_holds(plist *names, const std::string &name) {
    for (int i = 0; i < plist_count(names); ++i)
        if (name == plist_at(names, i))
            return true;
    return false;
}

} // namespace

// Only adds: a group missing from the list takes nothing away. With an own mask of 0x2, a group
// for bit 3 gives 0xA and a result of 1. A result of 0 means the record was not touched.
int grant_group_auths(user_rec *rec, plist *groups) {
    pw_flags &own = rec->prpw.own_flags;
    bool had_own = own.w1 & PW1_CMDAUTHS;
    // Default authorisations are not counted as held yet, so a group matching one of them still
    // gives the account a mask of its own.
    uint32_t mask = had_own ? rec->prpw.own.cmd_auths : 0;
    int added = 0;
    for (const auto &row : primary_group_auths())
        if (list_holds(groups, row.name) && !(mask >> row.bit & 1)) {
            mask |= 1u << row.bit;
            ++added;
        }
    if (!added)
        return 0;
    // An account that took the default authorisations keeps them beside the
    // ones its groups give.
    if (!had_own && (rec->prpw.dflt_flags.w1 & PW1_CMDAUTHS))
        mask |= rec->prpw.dflt.cmd_auths;
    rec->prpw.own.cmd_auths = mask;
    // With this flag set, drop_auth_groups reads the account's own mask and no longer the default
    // one.
    own.w1 |= PW1_CMDAUTHS;
    return added;
}

// The reverse of grant_group_auths: takes the account out of each group whose primary
// authorisation it lacks. Its own mask decides, then the default one; with neither, it counts as
// holding none.
const char *drop_auth_groups(user_rec *rec, char *buf, size_t len) {
    const prpw_entry &e = rec->prpw;
    bool has_mask = true;
    uint32_t mask = 0;
    if (e.own_flags.w1 & PW1_CMDAUTHS)
        mask = e.own.cmd_auths;
    else if (e.dflt_flags.w1 & PW1_CMDAUTHS)
        mask = e.dflt.cmd_auths;
    else
        has_mask = false;

    plist *groups = user_group_list(rec);
    if (!groups)
        return rule_text(buf, len, auth_std.allocfailed);
    gid_t primary = user_gid(rec);
    bool removed = false;
    for (const auto &row : primary_group_auths()) {
        if (has_mask && (mask >> row.bit & 1))
            continue;
        int at = plist_find(groups, row.name.c_str(), plist_strcmp);
        if (at < 0)
            continue;
        // An account cannot be taken out of its primary group, so this refuses. Only the local
        // list has changed so far, and no membership has been written.
        if (row.gid != UNKNOWN_GID && row.gid == primary) {
            plist_free(groups);
            std::snprintf(buf, len, "%s: %s", text_of("login,privs"), row.name.c_str());
            return buf;
        }
        plist_delete(groups, at);
        removed = true;
    }
    const char *result = nullptr;
    if (removed) {
        // The primary group is the account's by its gid: listing it as a
        // member as well would be a change nobody asked for.
        group_entry primary_entry;
        // Runs from the end, so a deletion does not shift the items still to be looked at.
        if (user_group_entry(rec, &primary_entry))
            for (int i = plist_count(groups) - 1; i >= 0; --i)
                if (primary_entry.name == plist_at(groups, i))
                    plist_delete(groups, i);
        // Reached only when a group was dropped, so an account with nothing to lose has no
        // membership rewritten.
        result = update_group_members(rec->name.c_str(), groups, buf, len);
    }
    plist_free(groups);
    return result;
}
