// When an account's password expires: the last changes, good and failed,
// and the account's own times between changes, to expiry and to death, or
// the system's.
#include <ctime>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/control_rules.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

// Shows when the current account's password was last changed and lets its three time limits be set
// or left to the system. fnUEE fills the form from the prpw entry, UEE_check sends each field to
// the evod trio it belongs to, and UEE_execute checks the three times together before it stores
// any of them. The times table drives both loading and storing, and each trio takes three fields
// in a row, beginning at 5, 8 and 11.
enum { F_GOOD = 1, F_GOOD_AGE, F_BAD, F_BAD_AGE, F_MIN = 5, F_EXPIRE = 8, F_LIFETIME = 11 };

form_rec pages[1];
evod min_trio, expire_trio, lifetime_trio;

// Ties one trio to its first form field, its flag in w1, the member that holds the seconds and the
// function that writes them as text. The member pointer lets one loop serve both the own and the
// default values.
struct time_value {
    evod *trio;
    int first;
    uint32_t flag;
    time_t pw_fields::*field;
    char *(*text)(time_t seconds, char *buf, size_t len);
};
// The order matters: UEE_execute passes the texts to check_password_times by position, as minimum,
// expiry and lifetime, and stores seconds[i] through row i.
const time_value times[] = {
    {&min_trio, F_MIN, PW1_MINCHANGE, &pw_fields::min_change, days_text},
    {&expire_trio, F_EXPIRE, PW1_EXPIRE, &pw_fields::expire, limit_days_text},
    {&lifetime_trio, F_LIFETIME, PW1_LIFETIME, &pw_fields::lifetime, limit_days_text},
};

int UEE_check(int field) {
    if (field >= F_MIN && field < F_EXPIRE)
        return trio_check(&min_trio, field, check_days, false);
    if (field >= F_EXPIRE && field < F_LIFETIME)
        return trio_check(&expire_trio, field, check_limit_days, true);
    if (field >= F_LIFETIME && field < F_LIFETIME + 3)
        return trio_check(&lifetime_trio, field, check_limit_days, true);
    diag_fatal("UEE_check(%d) s.n.h.", field);
}

const char *UEE_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    if (const char *refusal = aspect_note("retired,expiration,auth", "NIS-user,expiration,auth"))
        return refusal;
    time_t seconds[3];
    std::string texts[3];
    for (int i = 0; i < 3; ++i)
        texts[i] = evod_value(times[i].trio);
    // All three values go in, also those left to the default, so the check sees the times that
    // will hold together. The entry is untouched until it succeeds.
    if (const char *problem = check_password_times(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                                   &seconds[0], &seconds[1], &seconds[2], buf, len))
        return problem;
    prpw_entry &entry = current_user->prpw;
    for (int i = 0; i < 3; ++i) {
        if (evod_is_explicit(times[i].trio)) {
            entry.own.*times[i].field = seconds[i];
            entry.own_flags.w1 |= times[i].flag;
        } else {
            // Dropping the flag is enough to return to the default; the old seconds stay in the
            // member but are not shown while the flag is clear.
            entry.own_flags.w1 &= ~times[i].flag;
        }
    }
    return update_prpw(current_user, auth_std.prpwok_audit, buf, len);
}

screen uee_screen = {"UEE", 1, pages, UEE_execute, current_user_name, nullptr, {}};

// A change's date and age in days, or the word for one that never was.
void show_change(fm_form *form, int field, bool present, time_t when, bool zero_forced) {
    // The age stays empty for a change that never was and for a forced one, as neither has a date
    // to count from.
    char age[32] = "";
    if (!present)
        fm_set_text(form, field, auth_std.never);
    else if (zero_forced && when == 0)
        fm_set_text(form, field, auth_std.forced);
    else {
        fm_set_text(form, field, date_text(when));
        days_between_text(std::time(nullptr), when, age, sizeof age);
    }
    fm_set_text(form, field + 1, age);
    fm_hide_field(form, field);
    fm_hide_field(form, field + 1);
}

} // namespace

int fnUEE() {
    fm_form *form = open_aspect(&uee_screen, "title,expiration,auth", UEE_check);
    const prpw_entry &entry = current_user->prpw;
    // A last change of 0 shows as forced, because a forced password change is stored as time 0. A
    // failed change has no such meaning, so its time is shown as a date.
    show_change(form, F_GOOD, entry.own_flags.w1 & PW1_LASTCHANGE, entry.own.last_change, true);
    show_change(form, F_BAD, entry.own_flags.w1 & PW1_LASTBADCHANGE, entry.own.last_bad_change, false);
    for (const time_value &t : times) {
        char def[32], own[32];
        bool has_default = entry.dflt_flags.w1 & t.flag, has_own = entry.own_flags.w1 & t.flag;
        evod_init(t.trio, form, t.first, has_default ? t.text(entry.dflt.*t.field, def, sizeof def) : nullptr,
                  has_own ? t.text(entry.own.*t.field, own, sizeof own) : nullptr);
    }
    fm_set_current(form, F_MIN);
    return run_aspect(&uee_screen, "context,expiration,auth",
                      aspect_note("retired,expiration,auth", "NIS-user,expiration,auth"));
}
