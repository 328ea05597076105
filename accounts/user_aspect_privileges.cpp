// An account's kernel privileges and command authorisations: its own lists,
// or the system's; the authorisations go to the subsystem file as well.
#include <cstdint>
#include <cstdio>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/control_rules.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/list_field.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

// Lets the current account's two mask-based settings be viewed, switched between own and system
// values, and changed. fnUEPv turns the masks of current_user into name lists held in the shared
// table, runs the screen, then frees the lists. While the screen runs, edit_list changes a list in
// place and UEPv_check tests that its names convert to a mask. UEPv_execute converts the own lists
// back into masks and flags in the account's entry before writing it out, so it needs the lists
// fnUEPv loaded.
enum { F_PRIV_CHOICE = 1, F_PRIVS, F_AUTH_CHOICE, F_AUTHS };
enum { OWN = 1, DEFAULT = 2 };

// One list field: the account's own names and the system's, from their
// masks; the list shown follows the choice before it.
struct mask_list {
    // The list itself is the field numbered one higher, so the enum must keep each list directly
    // after its choice.
    int choice_field;
    uint32_t flag;
    uint32_t pw_fields::*mask;
    plist *(*names)(uint32_t mask);
    const char *(*to_mask)(plist *names, char *buf, size_t len, uint32_t *mask, int *known);
    list_edit_callback chooser;
    // Filled by fnUEPv for one run of the screen and freed by it afterwards; the table owns both
    // lists meanwhile.
    plist *own = nullptr, *dflt = nullptr;
};
mask_list lists[] = {
    {F_PRIV_CHOICE, PW1_KPRIVS, &pw_fields::kernel_privs, kernel_priv_names, priv_names_to_mask,
     ppspriv_many},
    {F_AUTH_CHOICE, PW1_CMDAUTHS, &pw_fields::cmd_auths, auth_names, auth_names_to_mask, ppcpriv_many},
};

form_rec pages[1];

fm_form *form() {
    return pages[0].form;
}

bool own_chosen(const mask_list &l) {
    return fm_get_choice_value(form(), l.choice_field) == OWN;
}

plist *shown(const mask_list &l) {
    return own_chosen(l) ? l.own : l.dflt;
}

// F_AUTH_CHOICE is 3, so fields 1 and 2 give the first row and fields 3 and 4 the second.
mask_list &list_of(int field) {
    return lists[field >= F_AUTH_CHOICE ? 1 : 0];
}

// The list field's chooser: the list shown, edited only when it is the
// account's own.
int edit_list(char *text, WINDOW *) {
    int field = fm_current(form());
    mask_list &l = list_of(field);
    int key = vfield(form(), field, shown(l), own_chosen(l), l.chooser, page_list_window(field));
    std::snprintf(text, FM_TEXT_BUF, "%s", fm_get_text(form(), field));
    return key < 0 ? 354 : key;
}

int UEPv_check(int field) {
    switch (field) {
    case F_PRIV_CHOICE:
    case F_AUTH_CHOICE:
        return 1;
    case F_PRIVS:
    case F_AUTHS: {
        mask_list &l = list_of(field);
        char buf[EXECUTE_BUF];
        uint32_t mask = 0;
        int known = 0;
        if (const char *problem = l.to_mask(shown(l), buf, sizeof buf, &mask, &known)) {
            // An empty problem text still refuses the field, but has nothing to show.
            if (*problem)
                show_message(MSG_BEEP, "%s", problem);
            return 0;
        }
        return 1;
    }
    }
    // No return follows, so this relies on diag_fatal not coming back.
    diag_fatal("UEPv_check(%d) s.n.h.", field);
}

const char *UEPv_execute(char *buf, int size) {
    size_t len = static_cast<size_t>(size);
    // Asked before the entry is touched, so a refused account keeps its record unchanged in memory
    // too.
    if (const char *refusal = aspect_note("retired,authorise,auth", "NIS-user,authorise,auth"))
        return refusal;
    prpw_entry &entry = current_user->prpw;
    for (mask_list &l : lists) {
        if (!own_chosen(l)) {
            // Clearing the flag is enough to fall back to the system's value: the old mask stays
            // in the entry, but fnUEPv ignores it while the flag is clear.
            entry.own_flags.w1 &= ~l.flag;
            continue;
        }
        uint32_t mask = 0;
        int known = 0;
        if (const char *problem = l.to_mask(l.own, buf, len, &mask, &known))
            return problem;
        entry.own.*l.mask = mask;
        entry.own_flags.w1 |= l.flag;
    }
    // Each step runs only when the one before returned null, so the subsystem file is reached only
    // after the protected entry was updated without a problem.
    if (const char *problem = drop_auth_groups(current_user, buf, len))
        return problem;
    if (const char *problem = update_prpw(current_user, auth_std.prpwok_audit, buf, len))
        return problem;
    // Passes the list in effect, so with the default chosen the system's names are handed over,
    // not the account's own.
    return update_subsys_auths(current_user, shown(lists[1]), auth_text("subsys-audit,authorise,auth"), buf,
                               len);
}

screen uepv_screen = {"UEPv", 1, pages, UEPv_execute, current_user_name, nullptr, {}};

plist *names_or_empty(plist *names) {
    return names ? names : plist_new_strs(1, 8);
}

} // namespace

int fnUEPv() {
    fm_form *f = open_aspect(&uepv_screen, "title,authorise,auth", UEPv_check);
    const prpw_entry &entry = current_user->prpw;
    for (mask_list &l : lists) {
        // With the own flag clear and the default flag set, the own list starts empty, the other
        // holds the system's names, and the choice starts at DEFAULT.
        bool own = entry.own_flags.w1 & l.flag, dflt = entry.dflt_flags.w1 & l.flag;
        l.own = names_or_empty(own ? l.names(entry.own.*l.mask) : nullptr);
        l.dflt = names_or_empty(dflt ? l.names(entry.dflt.*l.mask) : nullptr);
        fm_select_value(f, l.choice_field, own ? OWN : DEFAULT);
        fm_set_text(f, l.choice_field + 1, "...");
        fm_set_chooser(f, l.choice_field + 1, edit_list);
    }
    fm_set_current(f, F_PRIV_CHOICE);
    const char *note = aspect_note("retired,authorise,auth", "NIS-user,authorise,auth");
    // The super-user note gives way to a retired or NIS note, since only one can be shown.
    if (!note && current_user->uid == 0)
        note = auth_text("super-user,authorise,auth");
    int result = run_aspect(&uepv_screen, "context,authorise,auth", note);
    for (mask_list &l : lists) {
        plist_free(l.own);
        plist_free(l.dflt);
        // The table outlives the run, so the pointers are cleared rather than left pointing at
        // freed lists.
        l.own = l.dflt = nullptr;
    }
    return result;
}
