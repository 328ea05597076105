/*
 * Loads the host's settings for new accounts into one global record and answers which id ranges
 * are in force. read_account_defaults clears the record, opens the file and goes through the keys,
 * setting a presence bit or flag beside a value it stores. The name-length limits bypass the
 * record and go straight to the security layer. The range functions later combine the presence
 * bits with built-in bounds, so before a load they give the built-in ranges.
 */
#include "accounts/account_defaults.h"

#include <cstring>

#include "platform/defaults_file.h"
#include "seclayer/account_rules.h"
#include "seclayer/account_state.h"
#include "seclayer/text_utils.h"

account_defaults_rec account_defaults;

namespace {

constexpr const char *defaults_path = "/etc/default/vorden";

// Leaves out untouched when the key is missing, does not parse or lies outside low..high, so the
// caller's earlier value stands.
bool read_unsigned(const char *key, bool octal, unsigned low, unsigned high, unsigned &out) {
    const char *text = defread(key);
    uint32_t value = 0;
    if (!text ||
        !(octal ? str_to_oct_range(text, low, high, &value) : str_to_dec_range(text, low, high, &value)))
        return false;
    out = value;
    return true;
}

// Uid callers pass 1 as low, so a uid bound of 0 counts as absent, while gid callers pass 0 and
// accept it.
template <typename Id> void read_id(const char *key, unsigned low, uint32_t bit, Id &out) {
    unsigned value = 0;
    if (read_unsigned(key, false, low, ACCOUNT_ID_MAX, value)) {
        out = static_cast<Id>(value);
        account_defaults.present |= bit;
    }
}

void read_other_groups(const char *text) {
    std::string all = text;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find_first_of(", \t:;", start);
        if (end == std::string::npos)
            end = all.size();
        // Adjacent separators enclose an empty piece, which is skipped: "adm, lp" yields adm and
        // lp.
        if (end > start)
            account_defaults.other_groups.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    account_defaults.other_groups_present = true;
}

// A signed limit in min..max, else the fallback.
int read_limit(const char *key, int min, int max, int fallback) {
    const char *text = defread(key);
    int value = 0;
    return text && str_to_int_range(text, min, max, &value) ? value : fallback;
}

} // namespace

void read_account_defaults() {
    // Clearing before the open means that a missing file leaves no values from an earlier load.
    account_defaults = account_defaults_rec{};
    if (defopen(defaults_path) != 0)
        return;
    account_defaults_rec &d = account_defaults;
    if (const char *text = defread("LOGIN_GROUP=")) {
        d.login_group.assign(text, strnlen(text, LOGIN_GROUP_MAX));
        d.login_group_present = true;
    }
    if (const char *text = defread("OTHER_GROUPS="))
        read_other_groups(text);
    if (const char *text = defread("SHELL=")) {
        d.shell = text;
        d.present |= AD_SHELL;
    }
    if (const char *text = defread("HOME_DIR=")) {
        d.home_dir = text;
        d.present |= AD_HOME_DIR;
    }
    if (read_unsigned("HOME_MODE=", true, 0, 03777, d.home_mode))
        d.present |= AD_HOME_MODE;
    if (const char *text = defread("USER_TYPE=")) {
        int type = utype_by_name(text);
        // An unknown type name leaves user_type at -1 and its bit clear.
        if (type >= 0) {
            d.user_type = type;
            d.present |= AD_USER_TYPE;
        }
    }
    read_id("MIN_ADMIN_UID=", 1, AD_MIN_ADMIN_UID, d.min_admin_uid);
    read_id("MAX_ADMIN_UID=", 1, AD_MAX_ADMIN_UID, d.max_admin_uid);
    read_id("MIN_SUGGEST_UID=", 1, AD_MIN_SUGGEST_UID, d.min_suggest_uid);
    read_id("MAX_SUGGEST_UID=", 1, AD_MAX_SUGGEST_UID, d.max_suggest_uid);
    read_id("MIN_ADMIN_GID=", 0, AD_MIN_ADMIN_GID, d.min_admin_gid);
    read_id("MAX_ADMIN_GID=", 0, AD_MAX_ADMIN_GID, d.max_admin_gid);
    read_id("MIN_SUGGEST_GID=", 0, AD_MIN_SUGGEST_GID, d.min_suggest_gid);
    read_id("MAX_SUGGEST_GID=", 0, AD_MAX_SUGGEST_GID, d.max_suggest_gid);

    int umin = read_limit("MIN_USER_NAME=", 1, USER_NAME_MAX, 3);
    // The minimum just read is the lower bound here, so a maximum below it is refused and
    // USER_NAME_MAX is used instead.
    int umax = read_limit("MAX_USER_NAME=", umin, USER_NAME_MAX, USER_NAME_MAX);
    uname_clamp_limits(&umin, &umax);
    set_uname_limits(umin, umax);
    int gmin = read_limit("MIN_GROUP_NAME=", 1, GROUP_NAME_MAX, 3);
    // The fallback must not fall below the minimum: with gmin 3 it is 8, with gmin 9 it is
    // GROUP_NAME_MAX.
    int gmax = read_limit("MAX_GROUP_NAME=", gmin, GROUP_NAME_MAX, gmin > 7 ? GROUP_NAME_MAX : 8);
    gname_clamp_limits(&gmin, &gmax);
    set_gname_limits(gmin, gmax);
    defopen(nullptr);
}

namespace {

// The two bounds are chosen independently: with MIN_SUGGEST_UID=500 and no maximum,
// suggest_uid_range gives 500..60000.
id_range range_of(uint32_t low_bit, unsigned low, unsigned low_default, uint32_t high_bit, unsigned high) {
    uint32_t present = account_defaults.present;
    return {present & low_bit ? low : low_default, present & high_bit ? high : ACCOUNT_ID_MAX};
}

} // namespace

id_range admin_uid_range() {
    const auto &d = account_defaults;
    return range_of(AD_MIN_ADMIN_UID, d.min_admin_uid, 1, AD_MAX_ADMIN_UID, d.max_admin_uid);
}
id_range suggest_uid_range() {
    const auto &d = account_defaults;
    return range_of(AD_MIN_SUGGEST_UID, d.min_suggest_uid, 200, AD_MAX_SUGGEST_UID, d.max_suggest_uid);
}
id_range admin_gid_range() {
    const auto &d = account_defaults;
    return range_of(AD_MIN_ADMIN_GID, d.min_admin_gid, 0, AD_MAX_ADMIN_GID, d.max_admin_gid);
}
id_range suggest_gid_range() {
    const auto &d = account_defaults;
    return range_of(AD_MIN_SUGGEST_GID, d.min_suggest_gid, 100, AD_MAX_SUGGEST_GID, d.max_suggest_gid);
}
