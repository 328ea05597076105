/*
 * Runs four forms that edit the System Defaults entry. Each menu action loads its screen, reads
 * the entry, fills the fields and hands over to present_form or present_with_assumed; the screen's
 * check function then judges single fields, and its execute function converts them all and writes
 * the entry. The DL, DP and DS screens share the file-level copy `defaults`, so the action must
 * fill it before its execute function runs. DA keeps two name lists instead and reads the entry
 * afresh when it writes. Values have a present flag beside them, which tells a stored value from
 * one that was never set.
 */
#include "accounts/system_defaults_screens.h"

#include "accounts/assumed_values.h"
#include "accounts/control_rules.h"
#include "accounts/form_templates.h"
#include "accounts/identity_rules.h"
#include "accounts/screen_messages.h"
#include "accounts/system_defaults_store.h"
#include "framework/form_engine.h"
#include "platform/authorisation.h"
#include "platform/system_defaults.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/list_field.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"

namespace {

constexpr const char *defaults_name = "default";
// The values the forms' choice fields give back. They start at 1, so 0 is neither answer and
// choice_is_yes treats it as a fault.
constexpr int YES = 1, NO = 2;
constexpr size_t TEXT_MAX = 64;

// The copy of the entry the login, password and system screens edit.
prdf_entry defaults;

const char *defaults_subject(fm_form *) {
    return node_name();
}

// One System Defaults screen: its single page, titled by its one message.
struct defaults_screen {
    module_table title;
    form_rec pages[1];
    // Points at this object's own `pages`, so a copied defaults_screen would still drive the pages
    // of the original; use the objects in place.
    screen scr;

    defaults_screen(const char *code, const char *title_key, fm_check check,
                    const char *(*execute)(char *, int))
        : title{title_key}, scr{code, 1, pages, execute, defaults_subject, nullptr, {}}, check_(check) {}

    // Loads the forms and installs the check; the page's form.
    fm_form *load() {
        pages[0].title = title.text(0);
        pages[0].templ = account_screen(scr.name)->templates[0];
        initform(&scr, INITFORM_CONFIRM | INITFORM_ERROR);
        initform_report(&scr);
        fm_set_check(pages[0].form, check_);
        return pages[0].form;
    }
    fm_form *form() const { return pages[0].form; }

  private:
    fm_check check_;
};

// As show_stored_or_assumed, for a yes-or-no choice.
bool show_choice(fm_form *form, int field, bool stored, bool yes, int assumed) {
    // The stored answer counts only when its flag is set: with stored true and yes false the field
    // shows NO, with stored false it shows `assumed` whatever yes holds. The return value tells
    // the caller that something was assumed.
    fm_select_value(form, field, stored ? (yes ? YES : NO) : assumed);
    if (!stored)
        field_mark_changed(form, field);
    return !stored;
}

// The yes or no of a choice field; any other value is a fault of the form.
bool choice_is_yes(fm_form *form, int field, const char *routine) {
    int choice = fm_get_choice_value(form, field);
    if (choice != YES && choice != NO)
        diag_fatal("%s s.n.h.", routine);
    return choice == YES;
}

// Sets the flag for a no as well as a yes: a stored no is a decision, while a clear flag would
// make the screen offer its assumed value again.
void store_flag(uint32_t &word, uint32_t flag, bool &value, bool yes) {
    value = yes;
    word |= flag;
}

// A tries or timeout value of 0 is shown as the keyword, whether it was
// typed as the keyword or as the number.
void show_keyword_for_zero(fm_form *form, int field) {
    const char *text = fm_get_text(form, field);
    if (matches_keyword(text) || str_to_int_range(text, 0, 0, nullptr))
        fm_set_text(form, field, control_text("infinite,*"));
}

// Turns a rule's result into a check's result: null means the text is good and gives 1, otherwise
// the field is refused with that text.
int refuse_or_accept(const char *error) {
    return error ? refuse_field(error) : 1;
}

// ---- default kernel privileges and authorisations ---------------------------------

const char *DA_execute(char *buf, int size);
int DA_check(int field);
defaults_screen da_screen{"DA", "title,syspriv", DA_check, DA_execute};
// The names being edited on the DA screen. They are null outside fnDA, which builds them before
// the form is shown and frees them after; the choosers, DA_check and DA_execute all work on these
// same lists, not on the field text.
plist *kernel_list = nullptr;
plist *auth_list = nullptr;

int edit_kernel_privs(char *, WINDOW *) {
    return vfield(da_screen.form(), 0, kernel_list, 1, ppspriv_many, page_list_window(0));
}

int edit_auths(char *, WINDOW *) {
    return vfield(da_screen.form(), 1, auth_list, 1, ppcpriv_many, page_list_window(1));
}

// The names of a field as a mask: the conversion's error, or null with the
// mask and how many names were known.
const char *field_mask(int field, char *buf, size_t len, uint32_t *mask, int *known) {
    // Field 0 is the kernel list and anything else falls to the authorisations, so callers must
    // pass 0 or 1; DA_check makes sure of that first.
    return field == 0 ? priv_names_to_mask(kernel_list, buf, len, mask, known)
                      : auth_names_to_mask(auth_list, buf, len, mask, known);
}

int DA_check(int field) {
    if (field != 0 && field != 1)
        diag_fatal("DA_check(%d) s.n.h.", field);
    char buf[EXECUTE_BUF];
    uint32_t mask = 0;
    int known = 0;
    const char *error = field_mask(field, buf, sizeof buf, &mask, &known);
    if (!error)
        return 1;
    // An empty error text still refuses the field but shows nothing.
    if (*error)
        show_message(MSG_BEEP, "%s", error);
    return 0;
}

// Uses the count of known names, not the mask, to decide whether a default exists. For example,
// known 2 stores the mask and sets the flag; known 0 stores the mask too but clears the flag, so
// the next fnDA starts from a new list.
void set_mask(uint32_t &mask_value, uint32_t &flags, uint32_t flag, uint32_t mask, int known) {
    mask_value = mask;
    if (known > 0)
        flags |= flag;
    else
        flags &= ~flag; // no name: the entry has no default for it
}

const char *DA_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    prdf_entry entry;
    // The entry is read again so a change made meanwhile is kept; a read that
    // fails must not let a cleared entry be written.
    if (const char *error = read_system_defaults(&entry, defaults_name, buf, len))
        return error;
    uint32_t mask = 0;
    int known = 0;
    // Both lists are converted into the local entry before the one write, so an error in either
    // leaves the stored entry as it was.
    if (const char *error = field_mask(0, buf, len, &mask, &known))
        return error;
    set_mask(entry.pw.kernel_privs, entry.pw_flg.w1, PW1_KPRIVS, mask, known);
    if (const char *error = field_mask(1, buf, len, &mask, &known))
        return error;
    set_mask(entry.pw.cmd_auths, entry.pw_flg.w1, PW1_CMDAUTHS, mask, known);
    return write_system_defaults(&entry, defaults_name, buf, len);
}

// ---- default login controls -------------------------------------------------------

enum { DL_ACCOUNT_TRIES, DL_TERMINAL_TRIES, DL_DELAY, DL_TIMEOUT, DL_NICE, DL_FIELDS };

const char *DL_execute(char *buf, int size);
int DL_check(int field);
defaults_screen dl_screen{"DL", "title,syslogin", DL_check, DL_execute};

const char *check_nice_text(const char *text, char *buf, size_t len) {
    return check_nice_field(nullptr, text, buf, len);
}

using rule_fn = const char *(*)(const char *text, char *buf, size_t len);
// Indexed by the DL_ field numbers, so the order must follow the enum. A field added there without
// a rule here would leave a null pointer for DL_check and DL_execute to call.
constexpr rule_fn dl_rules[DL_FIELDS] = {check_login_tries, check_login_tries, check_login_delay,
                                         check_login_timeout, check_nice_text};

int DL_check(int field) {
    if (field < 0 || field >= DL_FIELDS)
        diag_fatal("DL_check(%d) s.n.h.", field);
    char buf[EXECUTE_BUF];
    fm_form *form = dl_screen.form();
    if (const char *error = dl_rules[field](fm_get_text(form, field), buf, sizeof buf))
        return refuse_field(error);
    // Zero is replaced by the keyword in the tries and timeout fields only; a delay or nice of 0
    // stays as typed.
    if (field != DL_DELAY && field != DL_NICE)
        show_keyword_for_zero(form, field);
    return 1;
}

const char *DL_execute(char *buf, int size) {
    fm_form *form = dl_screen.form();
    // All the texts are checked before any of them is stored, so a refusal leaves `defaults`
    // untouched. The conversions below rely on this: their results are not tested.
    for (int f = 0; f < DL_FIELDS; ++f)
        if (const char *error = dl_rules[f](fm_get_text(form, f), buf, static_cast<size_t>(size)))
            return error;
    unsigned tries = 0;
    str_to_login_tries(fm_get_text(form, DL_ACCOUNT_TRIES), &tries);
    defaults.pw.max_tries = static_cast<uint16_t>(tries);
    defaults.pw_flg.w2 |= PW2_MAXTRIES;
    str_to_login_tries(fm_get_text(form, DL_TERMINAL_TRIES), &tries);
    defaults.tc.max_tries = static_cast<uint16_t>(tries);
    str_to_login_delay(fm_get_text(form, DL_DELAY), &defaults.tc.delay);
    str_to_login_timeout(fm_get_text(form, DL_TIMEOUT), &defaults.tc.timeout);
    defaults.tc_flg |= TC_MAXTRIES | TC_DELAY | TC_TIMEOUT;
    str_to_nice(fm_get_text(form, DL_NICE), &defaults.pw.nice);
    defaults.pw_flg.w1 |= PW1_NICE;
    return write_system_defaults(&defaults, defaults_name, buf, static_cast<size_t>(size));
}

// ---- default password controls ----------------------------------------------------

enum {
    DP_MIN_CHANGE,
    DP_EXPIRE,
    DP_LIFETIME,
    DP_MAY_CHOOSE,
    DP_MAY_GENERATE,
    DP_MAX_LENGTH,
    DP_RESTRICTED,
    DP_REQUIRED,
    DP_OPTION,
    DP_LAST = DP_OPTION
};

const char *DP_execute(char *buf, int size);
int DP_check(int field);
defaults_screen dp_screen{"DP", "title,passwords", DP_check, DP_execute};

int DP_check(int field) {
    char buf[EXECUTE_BUF];
    fm_form *form = dp_screen.form();
    // The text is fetched only for a field number within the enum; any other number reaches the
    // fatal call below with no lookup in the form.
    const char *text = field <= DP_LAST && field >= 0 ? fm_get_text(form, field) : nullptr;
    switch (field) {
    case DP_MIN_CHANGE:
        return refuse_or_accept(check_days(text, buf, sizeof buf));
    case DP_EXPIRE:
    case DP_LIFETIME:
        if (const char *error = check_limit_days(text, buf, sizeof buf))
            return refuse_field(error);
        show_keyword_for_zero(form, field);
        return 1;
    case DP_MAX_LENGTH:
        return refuse_or_accept(check_max_password_length(text, buf, sizeof buf));
    case DP_MAY_CHOOSE:
    case DP_MAY_GENERATE:
    case DP_RESTRICTED:
    case DP_REQUIRED:
    case DP_OPTION: {
        int choice = fm_get_choice_value(form, field);
        if (choice == YES || choice == NO)
            return 1;
        break;
    }
    default:
        break;
    }
    // Reached by an unknown field number and by a choice that is neither YES nor NO. No return
    // follows, so the function depends on diag_fatal not coming back.
    diag_fatal("DP_check(%d) s.n.h.", field);
}

const char *DP_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    fm_form *form = dp_screen.form();
    pw_fields &pw = defaults.pw;
    pw_flags &flags = defaults.pw_flg;
    // The three times go to one call, which sees them together and gets the places in `defaults`
    // to fill; their flags are set only after it succeeds.
    if (const char *error = check_password_times(fm_get_text(form, DP_MIN_CHANGE),
                                                 fm_get_text(form, DP_EXPIRE), fm_get_text(form, DP_LIFETIME),
                                                 &pw.min_change, &pw.expire, &pw.lifetime, buf, len))
        return error;
    flags.w1 |= PW1_MINCHANGE | PW1_EXPIRE | PW1_LIFETIME;
    store_flag(flags.w2, PW2_MAYCHOOSE, pw.may_choose, choice_is_yes(form, DP_MAY_CHOOSE, "DP_execute"));
    store_flag(flags.w2, PW2_MAYGEN, pw.may_generate, choice_is_yes(form, DP_MAY_GENERATE, "DP_execute"));
    // A refusal here comes after the times and two choices were put in `defaults`, but before the
    // write, so the stored entry is unchanged.
    if (const char *error = check_max_password_length(fm_get_text(form, DP_MAX_LENGTH), buf, len))
        return error;
    str_to_max_password_length(fm_get_text(form, DP_MAX_LENGTH), &pw.max_pw_len);
    flags.w1 |= PW1_MAXLEN;
    store_flag(flags.w2, PW2_RESTRICT, pw.restricted, choice_is_yes(form, DP_RESTRICTED, "DP_execute"));
    // The screen asks whether a password is required: the inverse.
    store_flag(flags.w2, PW2_NULLPW, pw.null_pw_ok, !choice_is_yes(form, DP_REQUIRED, "DP_execute"));
    store_flag(flags.w2, PW2_OPTION, pw.pw_option, choice_is_yes(form, DP_OPTION, "DP_execute"));
    return write_system_defaults(&defaults, defaults_name, buf, len);
}

// ---- default system settings ------------------------------------------------------

enum { DS_SETTING1, DS_SETTING2, DS_LENGTH };

const char *DS_execute(char *buf, int size);
int DS_check(int field);
defaults_screen ds_screen{"DS", "title,syssystem", DS_check, DS_execute};

int DS_check(int field) {
    fm_form *form = ds_screen.form();
    if (field == DS_LENGTH) {
        char buf[EXECUTE_BUF];
        return refuse_or_accept(check_sys_length(fm_get_text(form, field), buf, sizeof buf));
    }
    if (field == DS_SETTING1 || field == DS_SETTING2) {
        int choice = fm_get_choice_value(form, field);
        if (choice == YES || choice == NO)
            return 1;
    }
    diag_fatal("DS_check(%d) s.n.h.", field);
}

const char *DS_execute(char *buf, int size) {
    fm_form *form = ds_screen.form();
    sys_fields &sys = defaults.sys;
    store_flag(defaults.sys_flg, SYS_SETTING1, sys.setting1, choice_is_yes(form, DS_SETTING1, "DS_execute"));
    store_flag(defaults.sys_flg, SYS_SETTING2, sys.setting2, choice_is_yes(form, DS_SETTING2, "DS_execute"));
    // The length is checked before it is converted, so `length` does not keep its starting 0,
    // which lies outside the allowed 1 to 10.
    if (const char *error = check_sys_length(fm_get_text(form, DS_LENGTH), buf, static_cast<size_t>(size)))
        return error;
    unsigned length = 0;
    str_to_sys_length(fm_get_text(form, DS_LENGTH), &length);
    sys.length = static_cast<uint16_t>(length);
    defaults.sys_flg |= SYS_LENGTH;
    return write_system_defaults(&defaults, defaults_name, buf, static_cast<size_t>(size));
}

// The entry for the system settings, read in override mode when the plain
// read finds nothing; false (after showing why) when there is none.
bool read_for_settings() {
    const prdf_entry *found = getprdfnam(defaults_name);
    if (!found) {
        // Override mode is on for this second read alone and is switched off before the result is
        // looked at, so a failed read does not leave it set.
        set_override_mode(1);
        found = getprdfnam(defaults_name);
        set_override_mode(0);
    }
    // The copy is taken before endprdfent; after that call `found` serves only as a yes or no.
    if (found)
        defaults = *found;
    endprdfent();
    if (found)
        return true;
    char buf[SYSDEF_ERROR_BUF];
    show_message(MSG_WAIT, "%s", missing_system_defaults(&defaults, defaults_name, buf, sizeof buf));
    return false;
}

// Reads the entry for a screen: false after showing why it cannot be read.
bool read_defaults(prdf_entry *entry) {
    char buf[SYSDEF_ERROR_BUF];
    if (const char *error = read_system_defaults(entry, defaults_name, buf, sizeof buf)) {
        show_message(MSG_WAIT, "%s", error);
        return false;
    }
    return true;
}

} // namespace

// The entry here is local and serves only to seed the two lists; DA_execute fetches its own.
int fnDA(int) {
    fm_form *form = da_screen.load();
    prdf_entry entry;
    if (!read_defaults(&entry))
        return 1;
    // Comes before the lists are made: it can fail, and leaving at this point has no list to free.
    if (build_cmd_priv() != 0) {
        show_message(MSG_WAIT, "%s: %s", control_text("cmdpriv,syspriv"), "/etc/auth/system/authorize");
        return 1;
    }
    // A mask is turned into names only if its flag is set. Without the flag the bits are not a
    // stored default, so a new list is used instead.
    kernel_list =
        entry.pw_flg.w1 & PW1_KPRIVS ? kernel_priv_names(entry.pw.kernel_privs) : plist_new_strs(4, 4);
    auth_list = entry.pw_flg.w1 & PW1_CMDAUTHS ? auth_names(entry.pw.cmd_auths) : plist_new_strs(4, 4);
    // The fields show only a mark; the names live in the lists and are edited through the
    // choosers.
    fm_set_text(form, 0, "...");
    fm_set_chooser(form, 0, edit_kernel_privs);
    fm_set_text(form, 1, "...");
    fm_set_chooser(form, 1, edit_auths);
    int result = present_form(&da_screen.scr);
    // Freed only after present_form returns, since the choosers and checks reach the lists while
    // it runs. The pointers are then nulled so that neither is left pointing at freed memory.
    plist_free(kernel_list);
    plist_free(auth_list);
    kernel_list = auth_list = nullptr;
    return result;
}

int fnDL(int) {
    fm_form *form = dl_screen.load();
    if (!read_defaults(&defaults))
        return 1;
    char text[TEXT_MAX];
    const pw_flags &pf = defaults.pw_flg;
    const tc_flags tf = defaults.tc_flg;
    bool assumed = false;
    // The |= operator evaluates its right side in any case, so each field is filled even when an
    // earlier one was already assumed; a short-circuit || would skip the rest.
    assumed |= show_stored_or_assumed(form, DL_ACCOUNT_TRIES, pf.w2 & PW2_MAXTRIES,
                                      login_tries_text(defaults.pw.max_tries, text, sizeof text), "5");
    assumed |= show_stored_or_assumed(form, DL_TERMINAL_TRIES, tf & TC_MAXTRIES,
                                      login_tries_text(defaults.tc.max_tries, text, sizeof text), "10");
    assumed |= show_stored_or_assumed(form, DL_DELAY, tf & TC_DELAY,
                                      login_delay_text(defaults.tc.delay, text, sizeof text), "2");
    assumed |= show_stored_or_assumed(form, DL_TIMEOUT, tf & TC_TIMEOUT,
                                      login_timeout_text(defaults.tc.timeout, text, sizeof text), "40");
    assumed |= show_stored_or_assumed(form, DL_NICE, pf.w1 & PW1_NICE,
                                      nice_text(defaults.pw.nice, text, sizeof text), "0");
    return present_with_assumed(&dl_screen.scr, assumed, control_text("assumed,*"));
}

int fnDP(int) {
    fm_form *form = dp_screen.load();
    if (!read_defaults(&defaults))
        return 1;
    char text[TEXT_MAX];
    const pw_fields &pw = defaults.pw;
    const pw_flags &pf = defaults.pw_flg;
    bool assumed = false;
    assumed |= show_stored_or_assumed(form, DP_MIN_CHANGE, pf.w1 & PW1_MINCHANGE,
                                      days_text(pw.min_change, text, sizeof text), "14");
    assumed |= show_stored_or_assumed(form, DP_EXPIRE, pf.w1 & PW1_EXPIRE,
                                      limit_days_text(pw.expire, text, sizeof text), "60");
    assumed |= show_stored_or_assumed(form, DP_LIFETIME, pf.w1 & PW1_LIFETIME,
                                      limit_days_text(pw.lifetime, text, sizeof text), "90");
    assumed |= show_stored_or_assumed(form, DP_MAX_LENGTH, pf.w1 & PW1_MAXLEN,
                                      max_password_length_text(pw.max_pw_len, text, sizeof text), "80");
    assumed |= show_choice(form, DP_MAY_CHOOSE, pf.w2 & PW2_MAYCHOOSE, pw.may_choose, NO);
    assumed |= show_choice(form, DP_MAY_GENERATE, pf.w2 & PW2_MAYGEN, pw.may_generate, YES);
    assumed |= show_choice(form, DP_RESTRICTED, pf.w2 & PW2_RESTRICT, pw.restricted, YES);
    // The entry stores whether an empty password is allowed, so both directions invert: null_pw_ok
    // true shows NO, and NO makes DP_execute store true again.
    assumed |= show_choice(form, DP_REQUIRED, pf.w2 & PW2_NULLPW, !pw.null_pw_ok, YES);
    assumed |= show_choice(form, DP_OPTION, pf.w2 & PW2_OPTION, pw.pw_option, YES);
    return present_with_assumed(&dp_screen.scr, assumed, control_text("assumed,*"));
}

int fnDS(int) {
    fm_form *form = ds_screen.load();
    if (!read_for_settings())
        return 1;
    char text[TEXT_MAX];
    const sys_fields &sys = defaults.sys;
    bool assumed = false;
    assumed |= show_choice(form, DS_SETTING1, defaults.sys_flg & SYS_SETTING1, sys.setting1, YES);
    assumed |= show_choice(form, DS_SETTING2, defaults.sys_flg & SYS_SETTING2, sys.setting2, YES);
    assumed |= show_stored_or_assumed(form, DS_LENGTH, defaults.sys_flg & SYS_LENGTH,
                                      sys_length_text(sys.length, text, sizeof text), "10");
    return present_with_assumed(&ds_screen.scr, assumed, control_text("assumed,*"));
}
