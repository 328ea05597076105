// Creating an account: its name and comment, then (when the site's defaults
// leave anything open, or when asked) the details page with the login group,
// further groups, shell, home, uid, type and owner, each offered with the
// default of /etc/default/vorden.  Once the account is whole, the exit dialog
// deals with its first password.
#include <cstdio>
#include <ctime>
#include <string>

#include "accounts/account_defaults.h"
#include "accounts/account_messages.h"
#include "accounts/account_screen.h"
#include "accounts/account_update.h"
#include "accounts/form_templates.h"
#include "accounts/group_fields.h"
#include "accounts/identity_rules.h"
#include "accounts/user_aspects.h"
#include "accounts/user_screens.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "platform/audit_records.h"
#include "seclayer/account_state.h"
#include "seclayer/choosers.h"
#include "seclayer/creation_caches.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/layer_messages.h"
#include "seclayer/layer_windows.h"
#include "seclayer/list_field.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

// Page 0.
enum { F_NAME, F_COMMENT, F_DETAILS };
enum { DETAILS_SHOW = 1, DETAILS_SKIP };
// Page 1.
enum {
    // A trio takes three field numbers in a row from the one named here: F_GROUP covers 0 to 2,
    // F_SHELL 4 to 6, F_HOME 7 to 9, F_UID 11 to 13 and F_TYPE 14 to 16. F_GROUPS, F_HOME_ACTION
    // and F_OWNER are single fields.
    F_GROUP = 0,
    F_GROUPS = 3,
    F_SHELL = 4,
    F_HOME = 7,
    F_HOME_ACTION = 10,
    F_UID = 11,
    F_TYPE = 14,
    F_OWNER = 17
};
// UC_1_check accepts these as the range HOME_MAKE..HOME_FILES_ONLY, so a new choice must keep the
// values consecutive and get its own case in UC_execute.
enum { HOME_MAKE = 1, HOME_NONE, HOME_FILES_ONLY };
// The exit dialog.
enum { X_NAME, X_ACTION, X_FORCE };
// PW_NOT_YET and PW_EMPTY both clear the password; only PW_EMPTY also marks a null password as
// acceptable.
enum { PW_RUN = 1, PW_NOTHING, PW_NOT_YET, PW_EMPTY };
enum { FORCE_YES = 1, FORCE_NO };
// What the screen has written so far.
enum { NOTHING_YET, WHOLE, PARTLY };

// Indexes into user_field_rules; they must follow the order of that table, since checks, applies
// and store flags are looked up by them.
constexpr int ROW_NAME = 0, ROW_UID = 1, ROW_TYPE = 2, ROW_OWNER = 3, ROW_GROUP = 4, ROW_GROUPS = 5,
              ROW_SHELL = 6, ROW_HOME = 7, ROW_COMMENT = 8;
// The part of a rule's flags that is passed on to write_current_user; the other bits of the flags
// are masked off.
constexpr int STORE_BITS = 0x1f;

form_rec pages[2];
// Set up afresh by fill_details on each run. evod_value gives the value in force, whether it is
// the default or an explicit one.
evod group_trio, shell_trio, home_trio, uid_trio, type_trio;
// The real value of F_GROUPS, whose field text is first set to "...". The list is owned here:
// fill_details replaces it and fnUC frees it at the end.
plist *groups = nullptr;
// Set after each write attempt in UC_execute; only WHOLE lets UC_on_exit open the password dialog.
int outcome = NOTHING_YET;

// The trios of page 1 in the order they are applied, with their rules.
struct page_trio {
    // `first` is the lowest of the trio's three field numbers, `row` its index in
    // user_field_rules.
    evod *trio;
    int first, row;
};
const page_trio trios[] = {
    {&group_trio, F_GROUP, ROW_GROUP}, {&shell_trio, F_SHELL, ROW_SHELL}, {&home_trio, F_HOME, ROW_HOME},
    {&uid_trio, F_UID, ROW_UID},       {&type_trio, F_TYPE, ROW_TYPE},
};

fm_form *page(int n) {
    return pages[n].form;
}

// Field 12, for example, lies in 11..13 and gives the uid trio; the single fields 3, 10 and 17
// give null.
const page_trio *trio_of(int field) {
    for (const page_trio &t : trios)
        if (field >= t.first && field < t.first + 3)
            return &t;
    return nullptr;
}

bool changed(fm_form *form, int field) {
    return fm_get_field(form, field)->flags & FM_CHANGED;
}

// A change in any one of the three fields counts, so switching between default and explicit value
// is noticed as well as typing.
bool trio_changed(const page_trio &t) {
    return changed(page(1), t.first) || changed(page(1), t.first + 1) || changed(page(1), t.first + 2);
}

// The details page cannot be skipped.
void details_must_be_seen() {
    // SHOW is selected before the field is hidden, so UC_transition still reads a valid choice and
    // leads to the details page.
    fm_select_value(page(0), F_DETAILS, DETAILS_SHOW);
    fm_hide_field(page(0), F_DETAILS);
    fm_mark_blank(page(0), F_DETAILS);
}

// The default home follows the name and the shell.
void refresh_default_home() {
    char path[FM_TEXT_BUF];
    const char *name = current_user ? current_user->name.c_str() : "";
    const char *home = default_home_path(name, evod_value(&shell_trio), path, sizeof path);
    // Without a default home the user has to give one, so the page may not be skipped. The null is
    // still stored below, so that a default made for an earlier name or shell does not linger.
    if (!home)
        details_must_be_seen();
    evod_set_default(&home_trio, home);
}

// The uid of the trio: from the administrative range when typed, from the
// range of suggested uids when the default is taken.
uid_t trio_uid(char *buf, size_t len) {
    const char *own = current_user ? current_user->name.c_str() : nullptr;
    // On UNKNOWN_UID the reason is in buf; check_trio_value and UC_execute show it from there.
    return check_free_uid(evod_is_explicit(&uid_trio) ? ID_ADMIN : ID_SUGGESTED, evod_value(&uid_trio), buf,
                          len, own);
}

// The owner field goes with a type that needs an owner.
void show_owner_for_type() {
    int type = utype_by_name(evod_value(&type_trio));
    // A type name that is not known counts as general here, so no owner is asked for.
    if (type < 0 || type == UT_GENERAL) {
        // Hiding alone is not enough: apply_rows reads the text of F_OWNER whether it is visible
        // or not, and an owner typed for an earlier type would be applied.
        fm_set_text(page(1), F_OWNER, "");
        fm_hide_field(page(1), F_OWNER);
    } else {
        fm_show_field(page(1), F_OWNER);
    }
}

// Returns 1 to accept a field and 0 to refuse it. Accepting the name is what creates current_user,
// on which the details page and UC_execute depend.
int UC_0_check(int field) {
    char buf[EXECUTE_BUF];
    std::string text = field_text(page(0), field);
    switch (field) {
    case F_NAME: {
        // The record of an earlier name goes first. If the new name is refused, current_user stays
        // null and the later steps refuse to run instead of working on the old account.
        user_free(current_user);
        current_user = check_user_name(text.c_str(), auth_text("enter,create,auth"), uc_name_checks);
        if (!current_user)
            return 0;
        refresh_default_home();
        return 1;
    }
    case F_COMMENT:
        if (const char *problem = check_comment(text.c_str(), buf, sizeof buf))
            return show_refusal(problem);
        return 1;
    case F_DETAILS: {
        int choice = fm_get_choice_value(page(0), F_DETAILS);
        return choice == DETAILS_SHOW || choice == DETAILS_SKIP;
    }
    }
    diag_fatal("UC_0_check(%d) s.n.h.", field);
}

// A trio's effective value against its rule.
const char *check_trio_value(const page_trio &t, char *buf, size_t len) {
    // The uid does not go through the table, because its permitted range depends on whether it was
    // typed or taken as the default.
    if (t.row == ROW_UID)
        return trio_uid(buf, len) == UNKNOWN_UID ? buf : nullptr;
    return user_field_rules[t.row].check(current_user, evod_value(t.trio), buf, len);
}

int UC_1_check(int field) {
    char buf[EXECUTE_BUF];
    // The rules below work on current_user, so a name must have been accepted first.
    if (!current_user)
        return show_refusal(auth_text("enter,create,auth"));
    if (field == F_GROUPS) {
        // The list itself is checked, not the field's text, which does not hold the names.
        if (const char *problem = check_group_list(current_user, groups, 1, buf, sizeof buf))
            return show_refusal(problem);
        return 1;
    }
    if (field == F_HOME_ACTION) {
        int action = fm_get_choice_value(page(1), F_HOME_ACTION);
        if (action < HOME_MAKE || action > HOME_FILES_ONLY)
            diag_fatal("UC_1_check s.n.h.");
        return 1;
    }
    if (field == F_OWNER) {
        std::string text = field_text(page(1), F_OWNER);
        if (const char *problem =
                user_field_rules[ROW_OWNER].check(current_user, text.c_str(), buf, sizeof buf))
            return show_refusal(problem);
        return 1;
    }
    const page_trio *t = trio_of(field);
    if (!t)
        diag_fatal("UC_1_check s.n.h.");
    // The result -2 means that the default was chosen where there is none. With -1 and an explicit
    // choice the value may still be untyped, so its check waits.
    int which = evod_chk(t->trio, field);
    if (which == -2)
        return show_refusal(auth_std.nodefault);
    // An explicit value is checked once it is typed, not when it is chosen.
    if (!(which == -1 && evod_is_explicit(t->trio)))
        if (const char *problem = check_trio_value(*t, buf, sizeof buf))
            return show_refusal(problem);
    // The default home depends on the shell, so it is worked out again after each accepted shell.
    if (t->row == ROW_SHELL)
        refresh_default_home();
    if (t->row == ROW_TYPE) {
        // The check above has passed, so the name is known; the typed text is replaced by the
        // spelling utype_text gives for that type.
        if (field == F_TYPE + 2)
            fm_set_text(page(1), field, utype_text(utype_by_name(field_text(page(1), field).c_str())));
        show_owner_for_type();
    }
    return 1;
}

// Null means that the details page is still to come; otherwise the account's name is returned,
// either from the first page when details are skipped or from the details page itself.
const char *UC_transition(fm_form *form) {
    if (form == page(0)) {
        switch (fm_get_choice_value(form, F_DETAILS)) {
        case DETAILS_SHOW:
            return nullptr;
        case DETAILS_SKIP:
            return current_user_name(form);
        }
    } else if (form == page(1)) {
        return current_user_name(form);
    }
    diag_fatal("UC_transition s.n.h.");
}

// Shows the failing field of page 1 when the page comes up again.
const char *back_to_details(int field, const char *problem) {
    // The details may have been skipped on this attempt. Selecting SHOW makes sure that the page
    // with the failing field is visited again.
    fm_select_value(page(0), F_DETAILS, DETAILS_SHOW);
    fm_set_current(page(1), field);
    return problem;
}

// Puts the form's values into current_user and adds to `bits` the store flags of what was changed.
// Values are applied whether changed or not: if only the shell was edited, the other four trios
// still reach the record, but of the trios only the shell's flags are added.
const char *apply_rows(int &bits, char *buf, size_t len) {
    for (const page_trio &t : trios) {
        const field_rule &rule = user_field_rules[t.row];
        if (trio_changed(t))
            bits |= rule.flags & STORE_BITS;
        if (const char *problem = rule.apply(current_user, evod_value(t.trio), buf, len))
            return back_to_details(t.first, problem);
    }
    const char *problem =
        user_field_rules[ROW_NAME].apply(current_user, current_user->name.c_str(), buf, len);
    if (!problem)
        problem = user_field_rules[ROW_COMMENT].apply(current_user, field_text(page(0), F_COMMENT).c_str(),
                                                      buf, len);
    // Name and comment belong to the first page, so their problems are returned without pointing
    // at a details field.
    if (problem)
        return problem;
    // The login group has to be in the list before the list is checked and later written.
    add_primary_to_list(groups, evod_value(&group_trio));
    problem = check_group_list(current_user, groups, 0, buf, len);
    // An empty text is a refusal too, not a success; it is replaced by a general message so that
    // the caller has something to show.
    if (problem)
        return back_to_details(F_GROUPS, *problem ? problem : auth_text("groups,create,auth"));
    if (changed(page(1), F_GROUPS))
        bits |= user_field_rules[ROW_GROUPS].flags & STORE_BITS;
    if (changed(page(1), F_OWNER))
        bits |= user_field_rules[ROW_OWNER].flags & STORE_BITS;
    // The owner is applied after the trios, so the type it goes with is already in the record.
    if ((problem =
             user_field_rules[ROW_OWNER].apply(current_user, field_text(page(1), F_OWNER).c_str(), buf, len)))
        return back_to_details(F_OWNER, problem);
    return nullptr;
}

// Can run again after a failed write, so it looks at what already exists of the account before
// choosing a uid. Returns null on success, else the text of the problem.
const char *UC_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    if (!current_user)
        return auth_text("enter,create,auth");
    int state = user_state(current_user);
    // Nothing is stored yet, so the uid is checked once more at the last moment. In the later
    // states the account already has its uid, and this step is skipped.
    if (state == US_NONE) {
        uid_t uid = trio_uid(buf, len);
        if (uid == UNKNOWN_UID)
            return back_to_details(F_UID, buf);
        current_user->uid = uid;
    } else if (state > US_EXISTS) {
        diag_fatal("UC_execute s.n.h. (state = %d)", state);
    }
    // Name and comment are stored in any case; the other fields add their flags in apply_rows when
    // changed.
    int bits = (user_field_rules[ROW_NAME].flags | user_field_rules[ROW_COMMENT].flags) & STORE_BITS;
    if (const char *problem = apply_rows(bits, buf, len))
        return problem;
    switch (fm_get_choice_value(page(1), F_HOME_ACTION)) {
    // HOME_MAKE asks for the directory and the shell files, HOME_FILES_ONLY for the files alone,
    // and HOME_NONE takes the files flag out again should a rule have set it.
    case HOME_MAKE:
        bits |= UF_MAKE_HOME | UF_SHELL_FILES;
        break;
    case HOME_NONE:
        bits &= ~UF_SHELL_FILES;
        break;
    case HOME_FILES_ONLY:
        bits |= UF_SHELL_FILES;
        break;
    default:
        diag_fatal("UC_execute s.n.h. (home)");
    }
    // The required bits are added last, so that no choice above can remove them. The state is read
    // again afterwards, because even a failed write may have stored part of the account.
    const char *problem = write_current_user(bits | required_for_current_user(), groups, nullptr, buf, len);
    state = user_state(current_user);
    // The record now stands for the line written, whose password field is
    // "x": a retry that rewrites the line must not leave the field empty.
    if ((state == US_PASSWD || state == US_EXISTS) && current_user->pw.password.empty())
        current_user->pw.password = "x";
    // Both halves stored but a problem reported, for instance with the groups or the home, still
    // counts as PARTLY, and the password dialog is then not offered.
    outcome = state == US_EXISTS && !problem                                  ? WHOLE
              : state == US_PASSWD || state == US_PRPWD || state == US_EXISTS ? PARTLY
                                                                              : NOTHING_YET;
    if (outcome != NOTHING_YET) {
        // Whatever happens next completes this account, under this uid.
        fm_hide_field(page(0), F_NAME);
        evod_disable(&uid_trio);
    }
    return problem;
}

// ---- the exit dialog ------------------------------------------------------------

screen uc_screen = {"UC", 2, pages, UC_execute, UC_transition, nullptr, {}};

fm_form *exit_form() {
    return uc_screen.aux[AUX_EXIT].form;
}

int UC_exit_check(int field) {
    switch (field) {
    case X_ACTION: {
        int action = fm_get_choice_value(exit_form(), X_ACTION);
        // Forcing a change is a real choice only after setting a password or allowing an empty
        // one. For the other actions FORCE_YES is selected and hidden, and set_first_password
        // later reads that value.
        if (action == PW_RUN || action == PW_EMPTY) {
            fm_show_field(exit_form(), X_FORCE);
        } else {
            fm_select_value(exit_form(), X_FORCE, FORCE_YES);
            fm_hide_field(exit_form(), X_FORCE);
        }
        return 1;
    }
    case X_FORCE: {
        int force = fm_get_choice_value(exit_form(), X_FORCE);
        return force == FORCE_YES || force == FORCE_NO;
    }
    }
    diag_fatal("UC_exit_check(%d) s.n.h.", field);
}

// The account as written, whole and of a type that can take a password;
// null when not (the reason was shown).
user_rec *written_account(const std::string &name) {
    // Read anew by name, so the dialog works on what was really stored and not on current_user.
    // The caller must free the record returned.
    user_rec *rec = user_by_name(name.c_str());
    int state = user_state(rec);
    const char *problem = nullptr;
    switch (state) {
    case US_EXISTS:
        break;
    case US_NONE:
    case US_PASSWD:
    case US_PRPWD:
    case US_BAD: {
        // Indexed by the state, so the order must follow the state values. The null stands at
        // US_EXISTS, which has its own case above and does not get here.
        static const char *const keys[] = {"missing,create,auth", "passwdonly,create,auth",
                                           "prpwdonly,create,auth", nullptr, "corrupt,create,auth"};
        problem = auth_text(keys[state]);
        sa_audit_security_failure(state == US_NONE || state == US_PRPWD ? 12 : 14, 0, 0, name.c_str(),
                                  problem);
        break;
    }
    case US_MEM:
        problem = auth_text("nomem,create,auth");
        sa_audit_no_resource(name.c_str(), 6, auth_std.alloc_audit);
        break;
    default:
        diag_fatal("UC_on_exit s.n.h. (sts = %d)", state);
    }
    if (!problem) {
        int type = user_type(rec);
        // A type that cannot be determined is refused like a retired one, but only the retired
        // case is audited.
        if (type < 0) {
            problem = auth_text("badutype,create,auth");
        } else if (type == UT_RETIRED) {
            problem = auth_text("retired,create,auth");
            sa_audit_security_failure(14, 0, 0, name.c_str(), problem);
        }
    }
    if (problem) {
        show_message(MSG_BEEP, "%s: %s", problem, name.c_str());
        user_free(rec);
        return nullptr;
    }
    return rec;
}

void force_change(user_rec *rec) {
    // Only the record in memory changes; the caller has to follow with update_prpw. The flag marks
    // the 0 as a value that is set, not one that is missing.
    rec->prpw.own.last_change = 0;
    rec->prpw.own_flags.w1 |= PW1_LASTCHANGE;
}

// What the exit dialog asked for, done to the account.
const char *set_first_password(user_rec *&rec, char *buf, size_t len) {
    // Refers to the record as it was on entry. PW_RUN may replace rec through the reload, so code
    // after the switch must go through rec and not through this reference.
    prpw_entry &entry = rec->prpw;
    int action = fm_get_choice_value(exit_form(), X_ACTION);
    switch (action) {
    case PW_RUN:
        if (const char *problem = change_password(rec, buf, len))
            return problem;
        // The password has just been changed in the stored account; without the reload, the update
        // below would start from the older record.
        if (const char *problem = reload_a_user_account(&rec, buf, len))
            return problem;
        break;
    case PW_NOTHING:
        break;
    case PW_NOT_YET:
    case PW_EMPTY:
        // Both actions drop the password and its flag. PW_EMPTY then allows a null password and
        // stamps the change as made now, while PW_NOT_YET sets the change time to 0.
        entry.own.password.clear();
        entry.own_flags.w1 &= ~PW1_PASSWORD;
        if (action == PW_EMPTY) {
            entry.own.null_pw_ok = true;
            entry.own_flags.w2 |= PW2_NULLPW;
            entry.own.last_change = std::time(nullptr);
            entry.own_flags.w1 |= PW1_LASTCHANGE;
        } else {
            force_change(rec);
        }
        if (const char *problem = update_prpw(rec, auth_std.prpwok_audit, buf, len))
            return problem;
        break;
    default:
        diag_fatal("UC_on_exit B s.n.h.");
    }
    // Runs after each action that succeeded, PW_NOTHING included. With PW_EMPTY and FORCE_YES the
    // time stamped above is set back to 0 and the entry written a second time.
    switch (fm_get_choice_value(exit_form(), X_FORCE)) {
    case FORCE_YES:
        force_change(rec);
        return update_prpw(rec, auth_std.prpwok_audit, buf, len);
    case FORCE_NO:
        return nullptr;
    }
    diag_fatal("UC_on_exit C s.n.h.");
}

int UC_on_exit(int key) {
    // A partly written account gets no password here, and a break leaves at once. The result is 0
    // on all paths, whether or not a password was set.
    if (outcome != WHOLE || key == FK_BREAK)
        return 0;
    std::string name = current_user_name(nullptr);
    user_rec *rec = written_account(name);
    if (!rec)
        return 0;
    fm_form *form = exit_form();
    WINDOW *win = uc_screen.aux[AUX_EXIT].win;
    // The account itself is already written; without a window only the password step is dropped,
    // with an audit record and a message.
    if (!push_window(form, win, auth_text("exit,create,auth"))) {
        sa_audit_no_resource(name.c_str(), 6, auth_std.alloc_audit);
        show_message(MSG_BEEP, "%s: %s", auth_text("nomem,create,auth"), name.c_str());
        user_free(rec);
        return 0;
    }
    fm_hide_field(form, X_NAME);
    fm_set_text(form, X_NAME, name.c_str());
    // An earlier dialog may have left this field hidden with its own choice, so visibility and
    // both selections are reset each time.
    fm_show_field(form, X_FORCE);
    fm_select_value(form, X_ACTION, PW_RUN);
    fm_select_value(form, X_FORCE, FORCE_YES);
    fm_set_current(form, X_ACTION);
    fm_set_check(form, UC_exit_check);
    for (;;) {
        // Cancel or break leaves the account as it was written. Return or the command key carries
        // out the choice once and closes the dialog even when that fails; other keys only beep.
        key = run_form(form, win, dimension_window(DIM_TOP_PROMPT));
        if (key == FK_CANCEL || key == FK_BREAK)
            break;
        if (key == FK_RETURN || key == FK_COMMAND) {
            char buf[EXECUTE_BUF];
            if (const char *problem = set_first_password(rec, buf, sizeof buf))
                show_message(MSG_BEEP, "%s", problem);
            break;
        }
        beep();
    }
    pop_window(0);
    user_free(rec);
    return 0;
}

// ---- the screen ------------------------------------------------------------------

// Whether the site's defaults settle everything the details page asks.
bool defaults_complete(uid_t next_uid) {
    // The type must be UT_GENERAL because other types need an owner, which the defaults do not
    // supply. A default shell counts only if shell_lookup knows it.
    const account_defaults_rec &d = account_defaults;
    return (d.present & AD_SHELL) && shell_lookup(d.shell.c_str()) && d.login_group_present &&
           next_uid != UNKNOWN_UID && (d.present & AD_USER_TYPE) && d.user_type == UT_GENERAL;
}

int edit_groups(char *text, WINDOW *) {
    // vfield edits `groups` directly; the text copied back is just what the field displays. A
    // negative key is passed on as a cancel.
    int key = vfield(page(1), F_GROUPS, groups, 1, ppgroup_many, page_list_window(F_GROUPS));
    std::snprintf(text, FM_TEXT_BUF, "%s", fm_get_text(page(1), F_GROUPS));
    return key < 0 ? FK_CANCEL : key;
}

int choose_home(char *text, WINDOW *win) {
    return pphome_for_user(text, win, current_user_name(nullptr));
}

void fill_details(uid_t next_uid) {
    const account_defaults_rec &d = account_defaults;
    fm_form *f = page(1);
    // A null default means that there is none to take, so the user must give a value.
    evod_init(&group_trio, f, F_GROUP, d.login_group_present ? d.login_group.c_str() : nullptr, nullptr);
    fm_set_chooser(f, F_GROUP + 2, ppgroup);
    plist_free(groups);
    groups = plist_new_strs(8, 8);
    for (const std::string &g : d.other_groups)
        plist_append(groups, g.c_str());
    fm_set_text(f, F_GROUPS, "...");
    fm_set_chooser(f, F_GROUPS, edit_groups);
    evod_init(&shell_trio, f, F_SHELL, d.present & AD_SHELL ? d.shell.c_str() : "", nullptr);
    fm_set_chooser(f, F_SHELL + 2, ppshell);
    // The home starts without a default, since it depends on the name; refresh_default_home
    // supplies it once UC_0_check has accepted one.
    evod_init(&home_trio, f, F_HOME, nullptr, "");
    fm_set_chooser(f, F_HOME + 2, choose_home);
    fm_select_value(f, F_HOME_ACTION, HOME_MAKE);
    char uid[16];
    evod_init(&uid_trio, f, F_UID, next_uid == UNKNOWN_UID ? nullptr : uid_text(next_uid, uid, sizeof uid),
              nullptr);
    evod_init(&type_trio, f, F_TYPE, d.present & AD_USER_TYPE ? utype_text(d.user_type) : nullptr, nullptr);
    fm_set_chooser(f, F_TYPE + 2, pputype);
    fm_set_text(f, F_OWNER, "");
    fm_set_chooser(f, F_OWNER, ppuser);
    // Must come after type_trio is set up, because the type in force decides whether the owner
    // field is visible.
    show_owner_for_type();
}

} // namespace

int fnUC(int) {
    pages[0].title = auth_text("title0,create,auth");
    pages[1].title = auth_text("title1,create,auth");
    uc_screen.escape = UC_on_exit;
    load_account_screen(&uc_screen);
    aux_form &exit = uc_screen.aux[AUX_EXIT];
    // The exit form is compared with its template here, apart from the pages; a mismatch is
    // recorded in its status and reported.
    if (form_matches_template(exit.form, uc_exit_template) != 0) {
        exit.status = FLS_MISMATCH;
        initform_report(&uc_screen);
    }
    // State left by an earlier run must go: an old WHOLE would open the password dialog for an
    // account that was not created this time.
    outcome = NOTHING_YET;
    user_free(current_user);
    current_user = nullptr;

    fm_form *f0 = page(0);
    fm_set_text(f0, F_NAME, "");
    fm_set_text(f0, F_COMMENT, "");
    fm_show_field(f0, F_NAME);
    // Shown and unmarked again because details_must_be_seen may have hidden it in an earlier run.
    // That call comes last below, or this reset would undo it.
    fm_show_field(f0, F_DETAILS);
    fm_unmark_blank(f0, F_DETAILS);
    fm_select_value(f0, F_DETAILS, DETAILS_SHOW);
    fm_set_check(f0, UC_0_check);
    fm_set_current(f0, F_NAME);
    uid_t next_uid = next_free_uid();
    fill_details(next_uid);
    fm_set_check(page(1), UC_1_check);
    if (!defaults_complete(next_uid))
        details_must_be_seen();

    int result = present_form(&uc_screen);
    user_free(current_user);
    current_user = nullptr;
    plist_free(groups);
    groups = nullptr;
    return result;
}
