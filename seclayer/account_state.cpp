/*
 * Answers questions about account and terminal entries without changing them. Most values go
 * through a two-step choice, the entry's own value if its flag is set and otherwise the default's,
 * before they are turned into lock bits or tested as masks; the password and its last change are
 * taken from the account alone. Type texts come from the message file, and type names are matched
 * against those same texts. A null entry gives 0 from the lock, password and privilege queries.
 */
#include "seclayer/account_state.h"

#include <cstring>
#include <ctime>
#include <string>

#include "platform/authorisation.h"
#include "platform/kernel_privileges.h"
#include "seclayer/msgfile.h"
#include "seclayer/text_utils.h"

namespace {

// Indexed by the UT_ constants, so the order here must match their values.
const char *const type_keys[UT_COUNT] = {
    "root,utype,wem",   "oper,utype,wem",    "sso,utype,wem",     "admin,utype,wem",
    "pseudo,utype,wem", "general,utype,wem", "retired,utype,wem",
};

uint32_t flags_of(const pw_flags &flags, int word) {
    return word == 2 ? flags.w2 : flags.w1;
}

// The account's own value when its flag is set, else the default's when
// that flag is set, else the type's zero.
template <class T> T own_or_default(const prpw_entry *e, int word, uint32_t bit, T pw_fields::*member) {
    // The flag decides, not the value: an own value of 0 with its flag set still overrides a
    // non-zero default.
    if (flags_of(e->own_flags, word) & bit)
        return e->own.*member;
    if (flags_of(e->dflt_flags, word) & bit)
        return e->dflt.*member;
    return T{};
}

template <class T> T own_or_default(const prtc_entry *e, uint32_t bit, T tc_fields::*member) {
    if (e->own_flags & bit)
        return e->own.*member;
    if (e->dflt_flags & bit)
        return e->dflt.*member;
    return T{};
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 or more
// is undefined.
bool has_mask_bit(uint32_t mask, int bit) {
    return bit >= 0 && bit < 32 && (mask >> bit) & 1U;
}

} // namespace

const char *utype_text(int bit) {
    if (bit < 0 || bit >= UT_COUNT)
        return utype_unknown_text();
    return mf_kept_text(type_keys[bit]);
}

const char *utype_unknown_text() {
    return mf_kept_text("unknown,utype,wem");
}

// The lowest set bit wins: mask 0x22 has bits 1 and 5, so the answer is UT_OPER. With no type bit
// set the -1 leads utype_text to the unknown text.
int utype_of_mask(uint32_t mask) {
    for (int bit = 0; bit < UT_COUNT; ++bit)
        if (has_mask_bit(mask, bit))
            return bit;
    return -1;
}

const char *utype_text_of_mask(uint32_t mask) {
    return utype_text(utype_of_mask(mask));
}

int utype_by_name(const char *text) {
    int found = -1;
    for (int bit = 0; bit < UT_COUNT; ++bit) {
        int match = prefix_match(text, utype_text(bit));
        if (match == 2)
            return bit;
        // `found` keeps the one prefix match so far. A second ends the search at once, so an exact
        // match further on is not reached.
        if (match == 1) {
            if (found >= 0)
                return -1;
            found = bit;
        }
    }
    return found;
}

int account_lock_state(const prpw_entry *entry) {
    if (!entry)
        return 0;
    int state = 0;
    if (own_or_default(entry, 2, PW2_LOCK, &pw_fields::locked))
        state |= LOCK_ADMIN;
    uint16_t max_tries = own_or_default(entry, 2, PW2_MAXTRIES, &pw_fields::max_tries);
    // A limit of 0 means no limit. With no own limit and a default of 5, the fifth bad login sets
    // the bit, since the test is "at least".
    if (max_tries != 0 && own_or_default(entry, 2, PW2_BADLOGINS, &pw_fields::bad_logins) >= max_tries)
        state |= LOCK_TRIES;
    time_t changed = (entry->own_flags.w1 & PW1_LASTCHANGE) ? entry->own.last_change : 0;
    time_t expire = own_or_default(entry, 1, PW1_EXPIRE, &pw_fields::expire);
    // Expiry needs both times: a change at 1,000,000 with a lifetime of 86,400 counts as expired
    // once the clock is past 1,086,400. A 0 in either turns the test off.
    if (changed != 0 && expire != 0 && changed + expire < std::time(nullptr))
        state |= LOCK_EXPIRED;
    return state;
}

int terminal_lock_state(const prtc_entry *entry) {
    if (!entry)
        return 0;
    int state = 0;
    if (own_or_default(entry, TC_LOCK, &tc_fields::locked))
        state |= LOCK_ADMIN;
    uint16_t max_tries = own_or_default(entry, TC_MAXTRIES, &tc_fields::max_tries);
    if (max_tries != 0 && own_or_default(entry, TC_FAILURES, &tc_fields::bad_logins) >= max_tries)
        state |= LOCK_TRIES;
    return state;
}

int password_field_state(const prpw_entry *entry) {
    if (!entry || !(entry->own_flags.w1 & PW1_PASSWORD))
        return PWF_NONE;
    const std::string &pw = entry->own.password;
    if (pw.empty())
        return PWF_EMPTY;
    static const char alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The accepted form is 2 characters plus one or more blocks of 11, so lengths 13, 24 and 35
    // pass and 14 does not. The minimum is tested first because length 2 would pass the remainder
    // test, and a shorter one would wrap below zero.
    if (pw.size() < 13 || (pw.size() - 2) % 11 != 0 || pw.find_first_not_of(alphabet) != std::string::npos)
        return PWF_MALFORMED;
    return PWF_GOOD;
}

int user_has_auth(const prpw_entry *entry, const char *name) {
    // The table is built before it is searched; if that fails, the answer is 0, as for an
    // authorisation not held.
    if (!entry || !name || build_cmd_priv() != 0)
        return 0;
    for (const cmd_priv_entry &row : cmd_priv)
        if (row.name == name)
            return has_mask_bit(own_or_default(entry, 1, PW1_CMDAUTHS, &pw_fields::cmd_auths), row.bit);
    return 0;
}

int kernel_priv_bit(const prpw_entry *entry, int bit) {
    if (!entry || bit < 0 || bit > 7)
        return 0;
    return has_mask_bit(own_or_default(entry, 1, PW1_KPRIVS, &pw_fields::kernel_privs), bit);
}

int kernel_priv_by_name(const prpw_entry *entry, const char *name) {
    if (!name)
        return 0;
    // The table turns the name into a bit number; kernel_priv_bit then handles a null entry and
    // gives 0 for numbers outside 0 to 7.
    for (const sys_priv_entry &priv : sys_priv)
        if (std::strcmp(priv.name, name) == 0)
            return kernel_priv_bit(entry, priv.number);
    return 0;
}
