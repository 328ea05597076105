// Examine or change a user: the administrator names an account and one of
// its six aspects; the aspect's screen runs on the account made current for
// it, and afterwards the same account stays named for the next aspect.
#include <cstdio>
#include <cstring>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_screen.h"
#include "accounts/account_update.h"
#include "accounts/control_rules.h"
#include "accounts/field_names.h"
#include "accounts/identity_rules.h"
#include "accounts/user_aspects.h"
#include "accounts/user_screens.h"
#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "platform/audit_records.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/layer_messages.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

// Field numbers follow the order of the "UE" page template: a text field first, then a choice with
// six values.
enum { F_NAME, F_ASPECT };
// Choice values count from 1, so 3 selects fnUEI, which sits at index 2 of ue_aspect_table.
constexpr int ASPECT_IDENTITY = 3;

// The order is tied to the form's choices and to ASPECT_IDENTITY: moving an entry here alone would
// open the wrong screen for a choice.
int (*const ue_aspect_table[])() = {fnUEA, fnUEE, fnUEI, fnUEL, fnUEPw, fnUEPv};
constexpr int ASPECT_COUNT = static_cast<int>(sizeof ue_aspect_table / sizeof ue_aspect_table[0]);

form_rec ue_pages[1];

fm_form *ue_form() {
    return ue_pages[0].form;
}

std::string named_user() {
    return field_text(ue_form(), F_NAME);
}

// The message of a state, audited against the account.
void state_refusal(int state, int code, const char *name, char *buf, size_t len) {
    // The text points into the message, so the message is released only after the audit record and
    // `buf` have been written.
    mf_msg *msg = user_state_text(state, nullptr);
    const char *text = msg && msg->text ? msg->text : "";
    sa_audit_security_failure(code, 0, 0, name, text);
    rule_text(buf, len, text);
    mf_release(msg);
}

// Returns 1 to accept a field and 0 to refuse it. The record looked up here serves only the test
// and is freed at once; UE_execute looks the account up again.
int UE_check(int field) {
    char buf[EXECUTE_BUF];
    std::string name = named_user();
    switch (field) {
    case F_NAME: {
        user_rec *rec = check_user_name(name.c_str(), auth_text("enter,user,auth"), ue_name_checks);
        if (!rec)
            return 0;
        // Only the identity screen can mend an account that lacks one of
        // its two entries.
        if (user_state(rec) != US_EXISTS)
            fm_select_value(ue_form(), F_ASPECT, ASPECT_IDENTITY);
        user_free(rec);
        return 1;
    }
    case F_ASPECT: {
        user_rec *rec =
            enforce_identity(name.c_str(), fm_get_choice_value(ue_form(), F_ASPECT), buf, sizeof buf);
        if (!rec) {
            show_message(MSG_BEEP, "%s: %s", buf, name.c_str());
            return 0;
        }
        user_free(rec);
        return 1;
    }
    }
    diag_fatal("UE_check(%d) s.n.h.", field);
}

// Holds the text outside UE_subject, so that the pointer it returns stays valid after the call,
// until the next call replaces it.
std::string ue_subject_text;

const char *UE_subject(fm_form *) {
    ue_subject_text = named_user();
    return ue_subject_text.c_str();
}

// Gives the empty text on success and the reason in `buf` on refusal. The state is judged afresh
// here, since the account may have changed after the field checks ran.
const char *UE_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    std::string name = named_user();
    int aspect = fm_get_choice_value(ue_form(), F_ASPECT);
    user_rec *rec = enforce_identity(name.c_str(), aspect, buf, len);
    if (!rec) {
        // The name is added only where it fits with room to spare. With a 100-byte buffer and a
        // 60-character reason, a name of up to 26 characters is appended (60 + 2 + 26 = 88, below
        // 89); a longer one is left out and the reason stands alone.
        if (std::strlen(buf) + 2 + name.size() < len - 11)
            std::strcat(std::strcat(buf, ": "), name.c_str());
        return buf;
    }
    if (aspect < 1 || aspect > ASPECT_COUNT)
        diag_fatal("UE_execute s.n.h. (aspect = %d)", aspect);
    // The aspect screens find their account through this global, so it is set before the call.
    // Freeing goes through the global too: whatever record it holds on return is the one released,
    // and it is then cleared so that no stale pointer remains.
    current_user = rec;
    ue_aspect_table[aspect - 1]();
    user_free(current_user);
    current_user = nullptr;
    fm_set_current(ue_form(), F_ASPECT);
    return "";
}

screen ue_screen = {"UE", 1, ue_pages, UE_execute, UE_subject, nullptr, {}};

} // namespace

// The caller owns the record returned and must free it. Null means refused, with an audit record
// written and the reason in `buf`.
user_rec *enforce_identity(const char *name, int aspect, char *buf, size_t len) {
    user_rec *rec = user_by_name(name);
    int state = user_state(rec);
    switch (state) {
    case US_NONE: {
        const char *text = auth_text("disappear,user,auth");
        sa_audit_security_failure(12, 0, 0, name, text);
        rule_text(buf, len, text);
        break;
    }
    case US_PASSWD:
    case US_PRPWD:
        // The audit record is written even when the identity screen is then let through, and `buf`
        // is filled as well, so callers must judge by the return value and not by the text. For
        // other aspects the text is replaced by the one under the identity key.
        state_refusal(state, state == US_PASSWD ? 14 : 12, name, buf, len);
        if (aspect == ASPECT_IDENTITY)
            return rec;
        rule_text(buf, len, auth_text("identity,user,auth"));
        break;
    case US_EXISTS:
        return rec;
    case US_BAD:
        state_refusal(state, 14, name, buf, len);
        break;
    case US_MEM:
        sa_audit_no_resource(name, 6, auth_text("statechk,user,auth", "check user state"));
        rule_text(buf, len, auth_std.allocfailed);
        break;
    default:
        diag_fatal("enforce_identity s.n.h. (state = %d)", state);
    }
    // Each refusal that leaves the switch arrives here, so the record is released in one place.
    user_free(rec);
    return nullptr;
}

const char *current_user_name(fm_form *) {
    return current_user ? current_user->name.c_str() : "";
}

std::string field_text(fm_form *form, int field) {
    return trimmed_text(fm_get_text(form, field));
}

// Returns 0 whatever it is given, so a check can end with it directly. A null or empty text shows
// nothing, which suits rules that have already told the user why.
int show_refusal(const char *problem) {
    if (problem && *problem)
        show_message(MSG_BEEP, "%s", problem);
    return 0;
}

// Only an explicit value reaches the rule: -2 from evod_chk is refused for want of a default, and
// -1 is accepted without reading the text.
int trio_check(evod *trio, int field, value_rule rule, bool zero_keyword) {
    int which = evod_chk(trio, field);
    if (which == -2)
        return show_refusal(auth_std.nodefault);
    if (which == -1)
        return 1;
    char buf[EXECUTE_BUF];
    std::string text = field_text(trio->form, field);
    if (const char *problem = rule(text.c_str(), buf, sizeof buf))
        return show_refusal(problem);
    // A keyword is replaced by the standard wording, so the field shows one spelling whichever was
    // typed.
    if (zero_keyword && matches_keyword(text.c_str()))
        fm_set_text(trio->form, field, auth_std.infinite);
    return 1;
}

// Needs current_user set beforehand: its name goes into field 0, which is hidden. The check is
// attached after loading because the form comes from the load.
fm_form *open_aspect(screen *s, const char *title_key, int (*check)(int field)) {
    s->forms[0].title = auth_text(title_key);
    load_account_screen(s);
    fm_form *form = s->forms[0].form;
    fm_set_check(form, check);
    fm_hide_field(form, 0);
    fm_set_text(form, 0, current_user_name(form));
    return form;
}

int run_aspect(screen *s, const char *context_key, const char *note) {
    const char *shown = menu_show_mode(auth_text(context_key));
    // Copied before the screen runs, as later mode changes may alter the text behind the pointer.
    // At most 13 characters are put back afterwards.
    std::string previous = shown ? std::string(shown).substr(0, 13) : "";
    if (note)
        show_message(MSG_NO_STATUS, "%s", note);
    int result = present_form(s);
    show_message(MSG_NO_STATUS, nullptr);
    menu_show_mode(previous.c_str());
    return result;
}

// Retirement takes precedence over NIS when both apply. A null `nis_key` means the screen has no
// NIS note.
const char *aspect_note(const char *retired_key, const char *nis_key) {
    if (user_is_retired(current_user))
        return auth_text(retired_key);
    if (nis_key && user_is_nis(current_user))
        return auth_text(nis_key);
    return nullptr;
}

int fnUE(int) {
    ue_pages[0].title = auth_text("title,user,auth");
    load_account_screen(&ue_screen);
    fm_form *form = ue_form();
    fm_set_check(form, UE_check);
    fm_set_chooser(form, F_NAME, ppuser);
    fm_set_current(form, F_NAME);
    return present_form(&ue_screen);
}
