// An account's logins: where and when it last logged in, failed to and
// logged out, its unsuccessful tries and the limit on them, the locks on
// it, and locking or unlocking it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/control_rules.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "platform/terminal_control.h"
#include "seclayer/account_state.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

// Shows where and when the current account logged in, failed to and logged out, and lets its tries
// limit and lock be changed. fnUEL scans the terminal database once to find the terminals, since
// the account's entry gives times but no terminal here, then shows the locks found by
// account_lock_state. UEL_execute stores the limit first, then the lock or unlock, and audits the
// action only after update_prpw has succeeded. The three terminal fields are each followed by the
// field for their time.
enum {
    F_GOOD_TTY = 1,
    F_BAD_TTY = 3,
    F_OUT_TTY = 5,
    F_COUNT = 7,
    F_TRIES = 8,
    F_LOCKS = 11,
    F_ACTION = 14,
};
constexpr int LOCK_LINES = 3;
enum { ACT_NONE = 1, ACT_LOCK, ACT_UNLOCK };

form_rec pages[1];
evod tries_trio;

// Only the tries trio and the action can be checked here; the other fields are hidden by fnUEL,
// and being asked for one of them ends in diag_fatal.
int UEL_check(int field) {
    if (field >= F_TRIES && field < F_TRIES + 3)
        return trio_check(&tries_trio, field, check_login_tries, true);
    if (field == F_ACTION) {
        int action = fm_get_choice_value(pages[0].form, F_ACTION);
        return action >= ACT_NONE && action <= ACT_UNLOCK;
    }
    diag_fatal("UEL_check(%d) s.n.h.", field);
}

const char *UEL_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    if (const char *refusal = aspect_note("retired,logins,auth", "NIS-user,logins,auth"))
        return refusal;
    prpw_entry &entry = current_user->prpw;
    if (evod_is_explicit(&tries_trio)) {
        unsigned tries = 0;
        // If the text cannot be converted, the same text goes through the check to get the wording
        // of the refusal. Nothing has been stored in the entry at that point.
        if (!str_to_login_tries(evod_value(&tries_trio), &tries))
            return check_login_tries(evod_value(&tries_trio), buf, len);
        entry.own.max_tries = static_cast<uint16_t>(tries);
        entry.own_flags.w2 |= PW2_MAXTRIES;
    } else {
        entry.own_flags.w2 &= ~PW2_MAXTRIES;
    }
    int action = fm_get_choice_value(pages[0].form, F_ACTION);
    if (action == ACT_LOCK) {
        entry.own.locked = true;
        entry.own_flags.w2 |= PW2_LOCK;
    } else if (action == ACT_UNLOCK) {
        // An account can be locked for several reasons at once, so each is undone by itself. The
        // state is read after the new limit has been put into the entry.
        int locks = account_lock_state(&entry);
        if (locks & LOCK_ADMIN) {
            entry.own.locked = false;
            // The flag stays set with the value false, so the entry itself says that it is not
            // locked instead of leaving the matter open.
            entry.own_flags.w2 |= PW2_LOCK;
        }
        if (locks & LOCK_EXPIRED) {
            // A password change is forced at the next login instead.
            entry.own.last_change = 0;
            entry.own_flags.w1 |= PW1_LASTCHANGE;
        }
        // Dropping the flag makes the count of failed logins absent, which fnUEL then shows as
        // NONE.
        if (locks & LOCK_TRIES)
            entry.own_flags.w2 &= ~PW2_BADLOGINS;
    }
    if (const char *problem = update_prpw(current_user, auth_std.prpwok_audit, buf, len))
        return problem;
    // Runs only once the change is stored, so that a failed update leaves no lock record. The
    // codes are 3 for a lock and 4 for an unlock.
    if (action == ACT_LOCK || action == ACT_UNLOCK)
        sa_audit_lock(action == ACT_LOCK ? 3 : 4, current_user->name.c_str());
    return nullptr;
}

screen uel_screen = {"UEL", 1, pages, UEL_execute, current_user_name, nullptr, {}};

// The terminal an account used and when.
struct terminal_seen {
    std::string name;
    time_t when = 0;
    bool found = false;
};

// The terminal whose record of the account is closest to `when` (the first
// of equals), or with `latest` the terminal of the latest record.
void consider(terminal_seen &seen, const prtc_entry &t, uint32_t uid_flag, uid_t recorded, uint32_t time_flag,
              time_t at, time_t when, bool latest) {
    // A record counts only if the terminal has both a user and a time for the event and the user
    // is this account.
    if (!(t.own_flags & uid_flag) || !(t.own_flags & time_flag) || recorded != current_user->uid)
        return;
    // The strict comparisons keep the first of equals. With `when` at 1000, a record at 990 is
    // kept when one at 1010 follows, as both are 10 away, while one at 995 replaces it.
    bool better =
        !seen.found || (latest ? at > seen.when : std::llabs(at - when) < std::llabs(seen.when - when));
    // The name is copied, so the result does not depend on the database record after the scan
    // moves on.
    if (better)
        seen = {t.own.name.substr(0, PRTC_NAME_MAX), at, true};
}

// The terminal and the time are judged separately: an account can have a login time while no
// terminal holds a matching record, and then the terminal shows as unknown beside a real date.
void show_terminal(fm_form *form, int field, const terminal_seen &seen, bool present, time_t when) {
    fm_set_text(form, field, seen.found ? seen.name.c_str() : auth_std.unknown);
    fm_set_text(form, field + 1, present ? date_text(when) : auth_std.never);
    fm_hide_field(form, field);
    fm_hide_field(form, field + 1);
}

} // namespace

int fnUEL() {
    fm_form *form = open_aspect(&uel_screen, "title,logins,auth", UEL_check);
    const prpw_entry &entry = current_user->prpw;
    bool good = entry.own_flags.w2 & PW2_LASTLOGIN, bad = entry.own_flags.w2 & PW2_LASTBADLOGIN;
    // One for each event, all filled in the same pass over the database.
    terminal_seen good_tty, bad_tty, out_tty;
    setprtcent();
    while (const prtc_entry *t = getprtcent()) {
        if (!(t->own_flags & TC_NAME))
            continue;
        consider(good_tty, *t, TC_SUCC_UID, t->own.last_login_uid, TC_SUCC_TIME, t->own.last_login,
                 entry.own.last_login, false);
        consider(bad_tty, *t, TC_FAIL_UID, t->own.last_bad_uid, TC_FAIL_TIME, t->own.last_bad_login,
                 entry.own.last_bad_login, false);
        // The account's own logout time is not used. The latest logout recorded on a terminal is
        // taken instead, so the `when` of 0 plays no part.
        consider(out_tty, *t, TC_OUT_UID, t->own.last_logout_uid, TC_OUT_TIME, t->own.last_logout, 0, true);
    }
    endprtcent();
    show_terminal(form, F_GOOD_TTY, good_tty, good, entry.own.last_login);
    show_terminal(form, F_BAD_TTY, bad_tty, bad, entry.own.last_bad_login);
    // Both the presence and the date come from the terminal record found, as nothing else here
    // tells of a logout.
    show_terminal(form, F_OUT_TTY, out_tty, out_tty.found, out_tty.when);

    char text[32];
    if (entry.own_flags.w2 & PW2_BADLOGINS)
        std::snprintf(text, sizeof text, "%hd", static_cast<short>(entry.own.bad_logins));
    // The flag is tested again because `text` is filled only when it is set.
    fm_set_text(form, F_COUNT, entry.own_flags.w2 & PW2_BADLOGINS ? text : mf_kept_text("NONE,*,kvf"));
    fm_hide_field(form, F_COUNT);

    char def[32], own[32];
    evod_init(&tries_trio, form, F_TRIES,
              entry.dflt_flags.w2 & PW2_MAXTRIES ? login_tries_text(entry.dflt.max_tries, def, sizeof def)
                                                 : nullptr,
              entry.own_flags.w2 & PW2_MAXTRIES ? login_tries_text(entry.own.max_tries, own, sizeof own)
                                                : nullptr);

    int locks = account_lock_state(&entry);
    const char *lines[LOCK_LINES] = {};
    int n = 0;
    // This line stands alone, as it needs a state of 0. Otherwise at most three reasons are added,
    // one for each bit tested, which is what LOCK_LINES allows for.
    if (!locks)
        lines[n++] = auth_text("nolocks,logins,auth");
    if (locks & LOCK_TRIES)
        lines[n++] = auth_text("toomany,logins,auth");
    if (locks & LOCK_ADMIN)
        lines[n++] = auth_text("locked,logins,auth");
    if (locks & LOCK_EXPIRED)
        lines[n++] = auth_text("died,logins,auth");
    // Lines without a reason are set to empty as well, so that no text from an earlier display
    // remains.
    for (int i = 0; i < LOCK_LINES; ++i) {
        fm_set_text(form, F_LOCKS + i, lines[i] ? lines[i] : "");
        fm_hide_field(form, F_LOCKS + i);
    }
    // The form starts with no action, so that storing a new tries limit does not also lock or
    // unlock the account.
    fm_select_value(form, F_ACTION, ACT_NONE);
    fm_set_current(form, F_TRIES);
    return run_aspect(&uel_screen, "context,logins,auth",
                      aspect_note("retired,logins,auth", "NIS-user,logins,auth"));
}
