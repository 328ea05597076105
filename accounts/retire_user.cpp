// Retiring an account: it keeps its entries, but its type becomes retired
// and its password one that no login can match.
#include <cstdio>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_screen.h"
#include "accounts/account_update.h"
#include "accounts/identity_rules.h"
#include "accounts/user_aspects.h"
#include "accounts/user_screens.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "seclayer/account_state.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

form_rec pages[1];
// Owned here, from the moment UR_check accepts a name until forget_account frees it. Null means
// that no account has been accepted.
user_rec *to_retire = nullptr;

void forget_account() {
    user_free(to_retire);
    to_retire = nullptr;
}

int UR_check(int field) {
    if (field != 0)
        diag_fatal("UR_check(%d) s.n.h.", field);
    // The earlier account is dropped before the new name is looked at, so a refused name can never
    // leave the previous account to be retired.
    forget_account();
    std::string name = field_text(pages[0].form, 0);
    user_rec *rec = check_user_name(name.c_str(), auth_text("enter,retire,auth"), ur_name_checks);
    if (!rec)
        return 0;
    int state = user_state(rec);
    // Only this state hands the record over to to_retire; on the other path it is freed before the
    // return.
    if (state == US_EXISTS) {
        to_retire = rec;
        return 1;
    }
    mf_msg *why = user_state_text(state, nullptr);
    const char *text = why && why->text ? why->text : "";
    sa_audit_security_failure(state == US_PRPWD ? 12 : 14, 0, 0, name.c_str(), text);
    show_message(MSG_BEEP, "%s: %s", text, name.c_str());
    // Released after the audit record and the message, because `text` may point into it.
    mf_release(why);
    user_free(rec);
    return 0;
}

// Kept outside UR_subject so that the pointer it returns stays valid after the call, until the
// next one replaces the text.
std::string subject;

const char *UR_subject(fm_form *form) {
    subject = field_text(form, 0);
    return subject.c_str();
}

const char *UR_execute(char *buf, int size) {
    if (!to_retire)
        return auth_text("enter,retire,auth");
    if (user_is_nis(to_retire))
        return auth_text("NIS-user,retire,auth");
    prpw_entry &entry = to_retire->prpw;
    // The type is stored as a bit mask, hence the shift. Each value set in `own` is paired with
    // its bit in own_flags, which marks it as the account's own.
    entry.own.type = 1u << UT_RETIRED;
    entry.own_flags.w1 |= PW1_TYPE;
    entry.own.password = "*";
    entry.own_flags.w1 |= PW1_PASSWORD;
    return update_prpw(to_retire, auth_text("retired-audit,retire,auth"), buf, static_cast<size_t>(size));
}

screen ur_screen = {"UR", 1, pages, UR_execute, UR_subject, nullptr, {}};

} // namespace

int fnUR(int) {
    pages[0].title = auth_text("title,retire,auth");
    load_account_screen(&ur_screen);
    fm_form *form = pages[0].form;
    fm_set_check(form, UR_check);
    fm_set_chooser(form, 0, ppuser_active);
    fm_set_current(form, 0);
    int result = present_form(&ur_screen);
    // Frees the account however the form ended, so nothing is carried into the next call.
    forget_account();
    return result;
}
