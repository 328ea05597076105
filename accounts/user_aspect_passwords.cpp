// An account's password options: whether it must have a password, may
// choose one or have them generated, how long one may be, whether
// generated ones are restricted; and what to do with the password now:
// run the password program, lock it, or allow an empty one, with or
// without a change forced at the next login.
#include <ctime>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/control_rules.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "seclayer/account_state.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/layer_messages.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

// Sets the current account's password options and carries out one action on the password itself.
// fnUEPw loads the form, with the options table tying each yes, no or default field to its flag
// and value, and UEPw_execute reads it back through the same table. The options are stored before
// the password program is run; after that program the account is reloaded, so a forced change has
// to be applied once more. Each option field is followed by one that shows the system's default.
enum {
    F_STATE = 1,
    F_REQUIRED = 2,
    F_CHOOSE = 4,
    F_GENERATE = 6,
    F_LENGTH = 8,
    F_RESTRICTED = 11,
    F_ACTION = 13,
    F_FORCE = 14,
};
enum { YES = 1, NO = 2, DEFAULT = 3 };
enum { ACT_NONE = 1, ACT_PASSWD, ACT_LOCK, ACT_EMPTY };

// A yes, no or default field and the flag it stands for; the required
// field says the opposite of the stored flag, which allows an empty one.
struct option_field {
    int field;
    uint32_t flag;
    bool pw_fields::*value;
    bool inverse;
};
// With the inverse set, a stored null_pw_ok of true shows as NO for required, and choosing YES
// stores false.
const option_field options[] = {
    {F_REQUIRED, PW2_NULLPW, &pw_fields::null_pw_ok, true},
    {F_CHOOSE, PW2_MAYCHOOSE, &pw_fields::may_choose, false},
    {F_GENERATE, PW2_MAYGEN, &pw_fields::may_generate, false},
    {F_RESTRICTED, PW2_RESTRICT, &pw_fields::restricted, false},
};

form_rec pages[1];
evod length_trio;

fm_form *form() {
    return pages[0].form;
}

// Gives null for a field outside the table, which lets UEPw_check go on to the length trio and the
// actions.
const option_field *option_of(int field) {
    for (const option_field &o : options)
        if (o.field == field)
            return &o;
    return nullptr;
}

int UEPw_check(int field) {
    if (const option_field *o = option_of(field)) {
        // Default is refused where the system has none for this option, since the account would
        // then have no setting at all.
        if (fm_get_choice_value(form(), field) == DEFAULT && !(current_user->prpw.dflt_flags.w2 & o->flag)) {
            show_message(MSG_BEEP, "%s", auth_std.nodefault);
            return 0;
        }
        return 1;
    }
    if (field >= F_LENGTH && field < F_LENGTH + 3)
        return trio_check(&length_trio, field, check_max_password_length, false);
    if (field == F_ACTION || field == F_FORCE)
        return 1;
    diag_fatal("UEPw_check(%d) s.n.h.", field);
}

// A last change at time 0, with its flag set, is how a forced change is stored; the expiration
// screen shows it as forced.
void force_change(prpw_entry &entry) {
    entry.own.last_change = 0;
    entry.own_flags.w1 |= PW1_LASTCHANGE;
}

const char *UEPw_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    if (const char *refusal = aspect_note("retired,passwords,auth", "NIS-user,passwords,auth"))
        return refusal;
    prpw_entry &entry = current_user->prpw;
    for (const option_field &o : options) {
        int choice = fm_get_choice_value(form(), o.field);
        if (choice == DEFAULT) {
            // Only the flag is dropped; the value stays behind but is shown as default while the
            // flag is clear.
            entry.own_flags.w2 &= ~o.flag;
            continue;
        }
        bool yes = choice == YES;
        entry.own.*o.value = o.inverse ? !yes : yes;
        entry.own_flags.w2 |= o.flag;
        // Whoever may choose a password or have one generated must also be allowed to change it,
        // so the account becomes its own password changer. Answering no leaves the present changer
        // as it is.
        if (yes && (o.field == F_CHOOSE || o.field == F_GENERATE)) {
            entry.own.pw_changer = current_user->uid;
            entry.own_flags.w1 |= PW1_PWCHANGER;
        }
    }
    if (evod_is_explicit(&length_trio)) {
        int length = 0;
        // A text that does not convert is given to the check for its message; the options above
        // have already been put into the entry by then, but update_prpw has not been called.
        if (!str_to_max_password_length(evod_value(&length_trio), &length))
            return check_max_password_length(evod_value(&length_trio), buf, len);
        entry.own.max_pw_len = length;
        entry.own_flags.w1 |= PW1_MAXLEN;
    } else {
        entry.own_flags.w1 &= ~PW1_MAXLEN;
    }
    int action = fm_get_choice_value(form(), F_ACTION);
    switch (action) {
    case ACT_NONE:
    case ACT_PASSWD:
        break;
    case ACT_LOCK:
        // The star replaces the stored password in the entry, so the former one is not kept for a
        // later unlock.
        entry.own.password = "*";
        entry.own_flags.w1 |= PW1_PASSWORD;
        break;
    case ACT_EMPTY:
        // An empty password is only allowed where the account says so:
        // otherwise a policy that requires one would be left unmet.
        entry.own.password.clear();
        entry.own_flags.w1 &= ~PW1_PASSWORD;
        entry.own.last_change = std::time(nullptr);
        entry.own_flags.w1 |= PW1_LASTCHANGE;
        // Comes after the options loop, so it overrides the answer given in the required field.
        entry.own.null_pw_ok = true;
        entry.own_flags.w2 |= PW2_NULLPW;
        break;
    default:
        diag_fatal("UEPw_execute s.n.h.");
    }
    bool force = fm_get_choice_value(form(), F_FORCE) == YES;
    // Must follow the switch, as ACT_EMPTY sets the last change to the present time and would
    // otherwise undo the forced one.
    if (force)
        force_change(entry);
    // The new options are stored before change_password is called below. For all the other actions
    // this is the only write.
    if (const char *problem = update_prpw(current_user, auth_std.prpwok_audit, buf, len))
        return problem;
    if (action != ACT_PASSWD)
        return nullptr;
    if (const char *problem = change_password(current_user, buf, len))
        return problem;
    // The password program changes the stored account, so the copy held here is read again;
    // writing the old copy back would undo the new password.
    if (const char *problem = reload_current_user(buf, len))
        return problem;
    if (!force)
        return nullptr;
    // The reload has replaced the forced time set earlier, so it is set again and written a second
    // time. It goes through current_user and not through the reference taken before the reload.
    force_change(current_user->prpw);
    return update_prpw(current_user, auth_std.prpwok_audit, buf, len);
}

screen uepw_screen = {"UEPw", 1, pages, UEPw_execute, current_user_name, nullptr, {}};

const char *yes_no(bool yes) {
    return yes ? auth_std.yes : auth_std.no;
}

} // namespace

int fnUEPw() {
    fm_form *f = open_aspect(&uepw_screen, "title,passwords,auth", UEPw_check);
    const prpw_entry &entry = current_user->prpw;
    switch (password_field_state(&entry)) {
    case PWF_MALFORMED:
        fm_set_text(f, F_STATE, auth_text("invalid,passwords,auth"));
        break;
    // A usable password needs no remark, so the line is left empty. Any state other than good or
    // malformed is shown as having no password.
    case PWF_GOOD:
        fm_set_text(f, F_STATE, "");
        break;
    default:
        fm_set_text(f, F_STATE, auth_text("nopasswd,passwords,auth"));
    }
    fm_hide_field(f, F_STATE);
    for (const option_field &o : options) {
        bool own = entry.own.*o.value, dflt = entry.dflt.*o.value;
        // Comparing with the inverse turns the stored value into the answer on the form:
        // null_pw_ok false against an inverse of true gives YES, a password is required.
        // UEPw_execute does the reverse.
        fm_select_value(f, o.field, !(entry.own_flags.w2 & o.flag) ? DEFAULT : (own != o.inverse) ? YES : NO);
        fm_set_text(f, o.field + 1,
                    entry.dflt_flags.w2 & o.flag ? yes_no(dflt != o.inverse) : mf_kept_text("NONE,*,kvf"));
        fm_hide_field(f, o.field + 1);
    }
    char def[32], own[32];
    evod_init(
        &length_trio, f, F_LENGTH,
        entry.dflt_flags.w1 & PW1_MAXLEN ? max_password_length_text(entry.dflt.max_pw_len, def, sizeof def)
                                         : nullptr,
        entry.own_flags.w1 & PW1_MAXLEN ? max_password_length_text(entry.own.max_pw_len, own, sizeof own)
                                        : nullptr);
    fm_select_value(f, F_ACTION, ACT_NONE);
    // Both the action and the forced change start in their harmless position, so saving the
    // options alone leaves the password as it is.
    fm_select_value(f, F_FORCE, NO);
    fm_set_current(f, F_REQUIRED);
    return run_aspect(&uepw_screen, "context,passwords,auth",
                      aspect_note("retired,passwords,auth", "NIS-user,passwords,auth"));
}
