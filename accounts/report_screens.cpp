/*
 * Turns menu actions into command lines for the report scripts and database checks, and hands them
 * to fnoutput. Actions that need no name go there directly. The others go through
 * present_report_form, which points `current` at a report_kind; the form's check and execute
 * callbacks find their form and behaviour through that pointer. The kind is thus what tells apart
 * two reports that share one form. Modes are passed to the scripts as decimal text in the first
 * argument.
 */
#include "accounts/report_screens.h"

#include <string>
#include <vector>

#include "accounts/field_names.h"
#include "accounts/form_templates.h"
#include "accounts/identity_rules.h"
#include "accounts/output_form.h"
#include "accounts/screen_messages.h"
#include "framework/form_engine.h"
#include "platform/protected_password.h"
#include "platform/terminal_control.h"
#include "platform/user_db.h"
#include "seclayer/account_rules.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/runcmd.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

constexpr const char *report_expire_path = "/tcb/lib/report.expire";
constexpr const char *report_term_path = "/tcb/lib/report.term";
constexpr const char *report_login_path = "/tcb/lib/report.login";
constexpr const char *zeroexit_path = "/tcb/lib/zeroexit";
// Reports keep the program's group: the databases they read are its.
constexpr int REPORT_FLAGS = RC_KEEP_EGID;

// Rows are picked by the T_ constants below, so the two lists must keep the same order.
module_table texts{"password,report", "login,report",  "terminal,report",
                   "noterm,report",   "nouser,report", "nogroup,report"};
enum { T_PASSWORD, T_LOGIN, T_TERMINAL, T_NOTERM, T_NOUSER, T_NOGROUP };

// Runs a report script with its base name and the arguments.
int run_report(const char *path, std::vector<std::string> args) {
    // Inserted before any pointer is taken, because growing the vector can move its strings. Mode
    // 4 for user "anna" becomes report.expire, 4, anna.
    args.insert(args.begin(), path_tail(path));
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // fnoutput copies the texts into its own strings, so these locals need to last only for the
    // call.
    return fnoutput(REPORT_FLAGS, path, argv.data(), nullptr);
}

// A database check run through zeroexit, shown as the check itself.
int run_check(const char *check, const char *option) {
    // For authck the command run is "zeroexit -c /tcb/bin/authck -avn", while the status line
    // shows "/tcb/bin/authck -avn".
    const char *argv[] = {"zeroexit", "-c", check, option, nullptr};
    const char *displayv[] = {check, option, nullptr};
    return fnoutput(REPORT_FLAGS, zeroexit_path, argv, displayv);
}

// ---- the report forms ---------------------------------------------------------------

// A form of one or two names; its title is set while it runs, since two
// reports share each form.
struct report_form {
    const char *code;
    // `scr` points at this array once it is filled in, so a report_form must stay where it is and
    // not be copied.
    form_rec pages[1];
    screen scr;
};

const char *report_subject(fm_form *form) {
    return fm_get_text(form, 0);
}

const char *report_execute(char *buf, int size);
report_form rpu_form{"RPU", {}, {}};
report_form rg_form{"R_G", {}, {}};
report_form rt_form{"R_T", {}, {}};
report_form rlu_form{"RLU", {}, {}};

// What the report form being shown does with its names.
struct report_kind {
    // Not owned: the forms are file-wide objects, and two kinds may point at the same one.
    report_form *form;
    int title;
    fm_check check;
    fm_chooser chooser;
    // Runs the report of the names.
    void (*execute)(fm_form *form);
};
// Set by present_report_form before the form runs. It may go on pointing at a kind afterwards
// because the kinds last as long as the program.
const report_kind *current = nullptr;

const char *report_execute(char *, int) {
    // The report's own result is dropped here; the output sub-form has already dealt with the
    // person by the time this returns.
    current->execute(current->form->pages[0].form);
    return nullptr;
}

int present_report_form(const report_kind &kind) {
    // Must come before present_form, since the check and execute callbacks follow this pointer
    // without testing it for null.
    current = &kind;
    report_form &rf = *kind.form;
    rf.pages[0].title = texts.text(kind.title);
    rf.pages[0].templ = account_screen(rf.code)->templates[0];
    // A null name marks a form that has not been used yet. The screen is filled in once and then
    // serves each kind that shares the form.
    if (!rf.scr.name)
        rf.scr = screen{rf.code, 1, rf.pages, report_execute, report_subject, nullptr, {}};
    initform(&rf.scr, 0);
    initform_report(&rf.scr);
    fm_form *form = rf.pages[0].form;
    fm_set_check(form, kind.check);
    for (int f = 0; f < form_field_count(form); ++f) {
        fm_set_chooser(form, f, kind.chooser);
        // Makes a second field visible again that range_check hid when "*" was entered.
        fm_show_field(form, f);
    }
    int result = present_form(&rf.scr);
    rf.pages[0].title = nullptr;
    return result;
}

// The password reports of one user or one group.
bool report_user_exists(const char *name) {
    user_rec *rec = check_user_name(name, nullptr, report_user_checks);
    user_free(rec);
    return rec != nullptr;
}

bool report_group_exists(const char *name) {
    group_record *rec = check_group_name(name, nullptr, existing_group_checks);
    group_free(rec);
    return rec != nullptr;
}

// Set by fnpwrep before the form is shown. The user and group password reports share pwrep_check
// and pwrep_execute, and differ in this check and the mode.
bool (*pwrep_name_check)(const char *name) = nullptr;
int pwrep_mode = 0;

int pwrep_check(int field) {
    if (field != 0)
        diag_fatal("pwrep_check(%d) s.n.h.", field);
    // No refuse_field here, unlike the other checks: the name check is given the whole job, and
    // its false simply becomes 0.
    return pwrep_name_check(trimmed_text(fm_get_text(current->form->pages[0].form, 0)).c_str()) ? 1 : 0;
}

void pwrep_execute(fm_form *form) {
    rep_expire(pwrep_mode, trimmed_text(fm_get_text(form, 0)).c_str());
}

// Each kind names the form, the title row, the field check, the chooser and the routine that runs
// the report, in that order.
const report_kind rpu_kind{&rpu_form, T_PASSWORD, pwrep_check, ppuser, pwrep_execute};
const report_kind rg_password_kind{&rg_form, T_PASSWORD, pwrep_check, ppgroup, pwrep_execute};

int fnpwrep(int mode, const report_kind &kind, bool (*name_check)(const char *)) {
    pwrep_mode = mode;
    pwrep_name_check = name_check;
    return present_report_form(kind);
}

// The range forms: "*" for everything, one name, or the first and last.
// `known` says whether a name is in the database reported on.
int range_check(int field, bool (*known)(const char *), int refusal) {
    fm_form *form = current->form->pages[0].form;
    std::string name = trimmed_text(fm_get_text(form, field));
    // "*" covers every entry, so a last name has no meaning: the second field is emptied and
    // hidden, and the database is not asked.
    if (field == 0 && name == "*") {
        fm_set_text(form, 1, "");
        fm_hide_field(form, 1);
        return 1;
    }
    // Undoes the hiding when "*" is replaced by a name, even if that name is then refused.
    if (field == 0)
        fm_show_field(form, 1);
    // An empty last name means a report on the first name alone. An empty first name has no such
    // exception and is looked up like any other.
    if (field == 1 && name.empty())
        return 1;
    return known(name.c_str()) ? 1 : refuse_field(texts.text(refusal));
}

bool terminal_known(const char *name) {
    return getprtcnam(name) != nullptr;
}

bool account_known(const char *name) {
    return getprpwnam(name) != nullptr;
}

int R_T_check(int field) {
    if (field != 0 && field != 1)
        diag_fatal("R_T_check(%d) s.n.h.", field);
    return range_check(field, terminal_known, T_NOTERM);
}

int RLU_check(int field) {
    if (field != 0 && field != 1)
        diag_fatal("RLU_check(%d) s.n.h.", field);
    return range_check(field, account_known, T_NOUSER);
}

int R_G_login_check(int field) {
    if (field != 0)
        diag_fatal("R_G_login_check(%d) s.n.h.", field);
    return gr_by_name(trimmed_text(fm_get_text(current->form->pages[0].form, 0)))
               ? 1
               : refuse_field(texts.text(T_NOGROUP));
}

// The arguments of a range report: the mode for every entry, for one, or
// for the first to the last.
void run_range(fm_form *form, const char *path, int all, int one, int two) {
    std::string first = trimmed_text(fm_get_text(form, 0)), last = trimmed_text(fm_get_text(form, 1));
    // For the terminal report, "*" gives "3", tty01 alone gives "1 tty01", and tty01 with tty05
    // gives "2 tty01 tty05". The "*" test comes first, so the last name is ignored with it.
    if (first == "*")
        run_report(path, {std::to_string(all)});
    else if (last.empty())
        run_report(path, {std::to_string(one), first});
    else
        run_report(path, {std::to_string(two), first, last});
}

void terminal_report(fm_form *form) {
    run_range(form, report_term_path, 3, 1, 2);
}
void login_by_user(fm_form *form) {
    // The login report modes do not overlap: users take 6, 1 and 3, terminals 7, 4 and 5, and a
    // group takes 2. The order here is all, one, range.
    run_range(form, report_login_path, 6, 1, 3);
}
void login_by_terminal(fm_form *form) {
    run_range(form, report_login_path, 7, 4, 5);
}
void login_by_group(fm_form *form) {
    run_report(report_login_path, {"2", trimmed_text(fm_get_text(form, 0))});
}

const report_kind rt_kind{&rt_form, T_TERMINAL, R_T_check, ppterm, terminal_report};
const report_kind rt_login_kind{&rt_form, T_LOGIN, R_T_check, ppterm, login_by_terminal};
const report_kind rlu_kind{&rlu_form, T_LOGIN, RLU_check, ppuser, login_by_user};
const report_kind rg_login_kind{&rg_form, T_LOGIN, R_G_login_check, ppgroup, login_by_group};

} // namespace

int rep_expire(int mode, const char *name) {
    std::vector<std::string> args = {std::to_string(mode)};
    // A null name leaves the mode as the only argument; an empty string would still be passed as
    // one.
    if (name)
        args.emplace_back(name);
    return run_report(report_expire_path, args);
}

int rep_expire_1(int) {
    return rep_expire(1, nullptr);
}
int rep_expire_2(int) {
    return rep_expire(2, nullptr);
}
int rep_expire_3(int) {
    return rep_expire(3, nullptr);
}
int rep_expire_6(int) {
    return rep_expire(6, nullptr);
}

int fnRPU(int) {
    // Mode 4 goes with a user name and mode 5, in fnR_G, with a group name; the name check passed
    // along must agree with the mode.
    return fnpwrep(4, rpu_kind, report_user_exists);
}
int fnR_G(int) {
    return fnpwrep(5, rg_password_kind, report_group_exists);
}
int fnR_T(int) {
    return present_report_form(rt_kind);
}
int fnRLU(int) {
    return present_report_form(rlu_kind);
}
int fnR_G_login(int) {
    return present_report_form(rg_login_kind);
}
int fnR_T_login(int) {
    return present_report_form(rt_login_kind);
}

int run_authck(int) {
    return run_check("/tcb/bin/authck", "-avn");
}
int run_addxusers(int) {
    return run_check("/tcb/bin/addxusers", "-es");
}
