// An account's identity: uid, type, owner, login group and further groups,
// login shell, home directory (kept, given another path, made anew, moved,
// or set back), comment and nice value.  The only aspect that can mend an
// account that lacks one of its two entries.
#include <cstdio>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/group_fields.h"
#include "accounts/identity_rules.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "platform/user_db.h"
#include "seclayer/account_rules.h"
#include "seclayer/account_state.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/layer_messages.h"
#include "seclayer/list_field.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

// Shows and changes who the current account is, and creates whichever of its entries is lacking.
// fnUEI fills the form and keeps the group list, the old home directory and the nice trio in file
// state while run_aspect runs. UEI_check tests one field at a time, and UEI_execute applies the
// changed or required fields to current_user, gathering flags that tell write_current_user what to
// write. Most fields go through user_field_rules, with field_rows giving the row for each field.
enum {
    F_NAME,
    F_UID,
    F_TYPE,
    F_OWNER,
    F_GROUP,
    F_GROUPS,
    F_SHELL,
    F_HOME_ACTION,
    F_HOME,
    F_COMMENT,
    F_NICE,
    F_COUNT = F_NICE + 3,
};
enum { HOME_KEEP = 1, HOME_CHANGE, HOME_CREATE, HOME_MOVE, HOME_BACK };
// NO_ROW marks the home action, which has no rule of its own. The three fields of the nice trio
// share NICE_ROW.
constexpr int NO_ROW = -1, NICE_ROW = 9;

// The identity rule of each field.
constexpr int field_rows[F_COUNT] = {0, 1, 2, 3, 4, 5, 6, NO_ROW, 7, 8, NICE_ROW, NICE_ROW, NICE_ROW};

form_rec pages[1];
// Owned by this screen: fnUEI builds it before the form runs and frees it afterwards. The field on
// the form shows only a placeholder, so this list is the real value.
plist *groups = nullptr;
// The home directory as it was when the screen opened. It stays fixed while current_user may
// change, so it serves both to set the path back and as the old path given to write_current_user.
std::string old_home;
evod nice_trio;

fm_form *form() {
    return pages[0].form;
}

bool has_passwd_entry() {
    int state = user_state(current_user);
    return state == US_PASSWD || state == US_EXISTS;
}

// The form's changed mark decides in UEI_execute whether a field is applied, which is why
// set_home_action sets it by hand.
bool changed(int field) {
    return fm_get_field(form(), field)->flags & FM_CHANGED;
}

int home_action() {
    return fm_get_choice_value(form(), F_HOME_ACTION);
}

const char *check_nice(const char *text, char *buf, size_t len) {
    return user_field_rules[NICE_ROW].check(current_user, text, buf, len);
}

// The home path field for the action chosen; null when the action can be
// taken, else why not.
const char *set_home_action(char *buf, size_t len) {
    int action = home_action();
    // Keeping, moving and setting back all start from an existing home directory, which an account
    // without a passwd entry does not have.
    if ((action == HOME_KEEP || action == HOME_MOVE || action == HOME_BACK) && !has_passwd_entry())
        return auth_text("homeless,identity,auth");
    switch (action) {
    case HOME_KEEP:
        fm_set_text(form(), F_HOME, current_user->pw.home.c_str());
        fm_hide_field(form(), F_HOME);
        // Setting the text must not count as an edit, or UEI_execute would apply the home rule for
        // a directory that is being kept.
        field_set_changed(form(), F_HOME, 0);
        return nullptr;
    case HOME_BACK:
        fm_set_text(form(), F_HOME, old_home.c_str());
        fm_hide_field(form(), F_HOME);
        // Counts as a change only if the path differs from the one the account holds now. If the
        // screen opened with /home/a and current_user now holds /home/b, the field is marked and
        // /home/a is applied; if both are /home/a, nothing is.
        field_set_changed(form(), F_HOME, old_home != current_user->pw.home);
        return nullptr;
    case HOME_MOVE:
        // A move needs a usable source as well, so that is tested before the path field is opened
        // for the new place.
        if (const char *problem = check_home_move_source(current_user, old_home.c_str(), buf, len))
            return problem;
        [[fallthrough]];
    case HOME_CHANGE:
    case HOME_CREATE:
        fm_show_field(form(), F_HOME);
        return nullptr;
    }
    diag_fatal("UEI_check(%d) s.n.h.", F_HOME_ACTION);
}

int UEI_check(int field) {
    char buf[EXECUTE_BUF];
    if (field < 0 || field >= F_COUNT)
        diag_fatal("UEI_check(%d) s.n.h.", field);
    std::string text = field_text(form(), field);
    // These three fields return from inside the switch. F_HOME_ACTION must, since its row is -1
    // and would be used as an index below.
    switch (field) {
    case F_GROUPS:
        if (const char *problem = check_group_list(current_user, groups, 1, buf, sizeof buf))
            return show_refusal(problem);
        return 1;
    case F_HOME_ACTION:
        if (const char *problem = set_home_action(buf, sizeof buf))
            return show_refusal(problem);
        return 1;
    case F_HOME: {
        int action = home_action();
        // Creating and moving need a path that passes the check for a new directory; the other
        // actions use the more general check.
        const char *problem = action == HOME_CREATE || action == HOME_MOVE
                                  ? check_home_new(current_user, text.c_str(), buf, sizeof buf)
                                  : check_home_any(current_user, text.c_str(), buf, sizeof buf);
        return problem ? show_refusal(problem) : 1;
    }
    }
    if (field >= F_NICE)
        return trio_check(&nice_trio, field, check_nice, false);
    if (const char *problem =
            user_field_rules[field_rows[field]].check(current_user, text.c_str(), buf, sizeof buf))
        return show_refusal(problem);
    // The type is rewritten in its standard wording once the rule has accepted it.
    if (field == F_TYPE)
        fm_set_text(form(), F_TYPE, utype_text(utype_by_name(text.c_str())));
    return 1;
}

// Applies a field's rule to the current account.
const char *apply_field(int field, char *buf, size_t len) {
    const field_rule &rule = user_field_rules[field_rows[field]];
    if (field == F_GROUPS) {
        const char *problem = check_group_list(current_user, groups, 0, buf, len);
        // A refusal can come back as an empty text, which would tell the administrator nothing, so
        // a general message takes its place.
        if (problem && !*problem)
            return auth_text("groups,identity,auth");
        // No text is passed for the groups; the list itself reaches write_current_user through its
        // own argument.
        return problem ? problem : rule.apply(current_user, nullptr, buf, len);
    }
    // A null text tells the rule that the account has no nice value of its own and follows the
    // default.
    if (field == F_NICE)
        return rule.apply(current_user, evod_is_explicit(&nice_trio) ? evod_value(&nice_trio) : nullptr, buf,
                          len);
    return rule.apply(current_user, field_text(form(), field).c_str(), buf, len);
}

const char *UEI_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    if (user_is_retired(current_user))
        return auth_text("retired,identity,auth");
    // The login group may have been changed on the form after the list was built, so it is added
    // before the groups are checked or written.
    add_primary_to_list(groups, field_text(form(), F_GROUP).c_str());
    int flags = required_for_current_user();
    switch (home_action()) {
    case HOME_CREATE:
        flags |= UF_MAKE_HOME;
        break;
    case HOME_MOVE:
        flags |= UF_MOVE_HOME;
        break;
    case HOME_KEEP:
    case HOME_CHANGE:
    case HOME_BACK:
        break;
    default:
        diag_fatal("UEI_execute s.n.h.");
    }
    // Taken before the loop, so that flags gathered from the fields cannot widen the set of
    // entries to be created.
    const int creation = flags & (UF_NEW_ENTRIES);
    for (int field = 0; field < F_COUNT; ++field) {
        int row = field_rows[field];
        // The trio is handled once, at its first field; without this the nice rule would be
        // applied three times.
        if (row == NO_ROW || (row == NICE_ROW && field != F_NICE))
            continue;
        bool touched =
            row == NICE_ROW ? changed(F_NICE) || changed(F_NICE + 1) || changed(F_NICE + 2) : changed(field);
        const field_rule &rule = user_field_rules[row];
        // An untouched field is still applied when its rule is needed for an entry about to be
        // created. For an account that has both entries, only touched fields go on.
        if (!touched && !(rule.flags & creation))
            continue;
        // Only the low five bits of the rule's flags are passed on to the write.
        flags |= rule.flags & 0x1f;
        if (const char *problem = apply_field(field, buf, len))
            return problem;
    }
    return write_current_user(flags, groups, old_home.c_str(), buf, len);
}

screen uei_screen = {"UEI", 1, pages, UEI_execute, current_user_name, nullptr, {}};

int edit_groups(char *text, WINDOW *) {
    // Edits the list itself and then copies the field's text into the chooser's buffer, cut to
    // FM_TEXT_BUF. A negative key is returned as 354.
    int key = vfield(form(), F_GROUPS, groups, 1, ppgroup_many, page_list_window(F_GROUPS));
    std::snprintf(text, FM_TEXT_BUF, "%s", fm_get_text(form(), F_GROUPS));
    return key < 0 ? 354 : key;
}

int choose_home(char *text, WINDOW *win) {
    return pphome_for_user(text, win, current_user->name.c_str());
}

void show_type_and_owner(fm_form *f) {
    int type = user_type(current_user);
    // A type that is already set is hidden from entry. A missing one is recorded in the audit
    // trail and can be chosen here, which is how such an account is mended.
    if (type >= 0) {
        fm_set_text(f, F_TYPE, utype_text(type));
        fm_hide_field(f, F_TYPE);
    } else {
        sa_audit_security_failure(14, 0, 0, current_user->name.c_str(), "Type not set");
        fm_set_text(f, F_TYPE, mf_kept_text("NONE,*,kvf"));
        fm_set_chooser(f, F_TYPE, pputype);
    }
    const prpw_entry &entry = current_user->prpw;
    const char *owner = entry.own_flags.w1 & PW1_OWNER ? entry.own.owner.c_str() : "";
    // A general user's owner cannot be entered, and NONE stands in for a missing one. Other types,
    // and an account without a type, get an owner field with a chooser.
    if (type == UT_GENERAL) {
        fm_set_text(f, F_OWNER, *owner ? owner : mf_kept_text("NONE,*,kvf"));
        fm_hide_field(f, F_OWNER);
    } else {
        fm_set_text(f, F_OWNER, owner);
        fm_set_chooser(f, F_OWNER, ppuser);
    }
}

// The first field the administrator can enter.
int first_open_field(fm_form *f) {
    for (int field = 1; field < F_COUNT; ++field)
        if (!(fm_get_field(f, field)->flags & FM_HIDDEN))
            return field;
    // Reached only when all the fields after the name are hidden.
    return F_GROUP;
}

} // namespace

int fnUEI() {
    fm_form *f = open_aspect(&uei_screen, "title,identity,auth", UEI_check);
    char text[64];
    fm_set_text(f, F_UID,
                current_user->uid == UNKNOWN_UID ? "" : uid_text(current_user->uid, text, sizeof text));
    fm_hide_field(f, F_UID);
    show_type_and_owner(f);

    group_entry primary;
    fm_set_text(f, F_GROUP,
                user_group_entry(current_user, &primary) ? primary.name.substr(0, 16).c_str() : "");
    fm_set_chooser(f, F_GROUP, ppgroup);
    // Drops any list still held before the pointer is overwritten.
    plist_free(groups);
    groups = user_group_list(current_user);
    if (!groups)
        groups = plist_new_strs(8, 8);
    // Puts the login group into the list from the start, so that the group editor shows it too.
    add_primary_to_list(groups, fm_get_text(f, F_GROUP));
    fm_set_text(f, F_GROUPS, "...");
    fm_set_chooser(f, F_GROUPS, edit_groups);

    bool passwd = has_passwd_entry();
    const passwd_entry &pw = current_user->pw;
    fm_set_text(f, F_SHELL, passwd ? pw.shell.c_str() : "");
    fm_set_chooser(f, F_SHELL, ppshell);
    fm_set_text(f, F_COMMENT, passwd ? pw.gecos.c_str() : "");
    old_home = passwd ? pw.home : "";
    // Without a passwd entry there is no directory to keep, so the form starts at HOME_CHANGE with
    // an empty path open for entry.
    fm_select_value(f, F_HOME_ACTION, passwd ? HOME_KEEP : HOME_CHANGE);
    fm_set_text(f, F_HOME, old_home.c_str());
    if (passwd)
        fm_hide_field(f, F_HOME);
    else
        fm_show_field(f, F_HOME);
    fm_set_chooser(f, F_HOME, choose_home);

    const prpw_entry &entry = current_user->prpw;
    char def[16], own[16];
    evod_init(&nice_trio, f, F_NICE,
              entry.dflt_flags.w1 & PW1_NICE ? nice_text(entry.dflt.nice, def, sizeof def) : nullptr,
              entry.own_flags.w1 & PW1_NICE ? nice_text(entry.own.nice, own, sizeof own) : nullptr);
    fm_set_current(f, first_open_field(f));
    // The result is held until the list is freed, as the check, the group editor and UEI_execute
    // all use the list while the form runs.
    int result =
        run_aspect(&uei_screen, "context,identity,auth", aspect_note("retired,identity,auth", nullptr));
    plist_free(groups);
    groups = nullptr;
    return result;
}
