/*
 * Runs the terminal screens: one creates or examines an entry, and three small ones delete, lock
 * or unlock it. The check on the name field puts the terminal's entry, found or new, in `working`;
 * the execute step changes that copy and passes it on to put_terminal, which stores and audits it.
 * The name must therefore be accepted before the execute step runs. The create screen adds three
 * trios of fields, each choosing between a default and an own value, while the small screens share
 * their callbacks through `active`.
 */
#include "accounts/terminal_screens.h"

#include <cstdio>
#include <string>

#include "accounts/control_rules.h"
#include "accounts/field_names.h"
#include "accounts/form_templates.h"
#include "accounts/screen_messages.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "platform/quiet_zone.h"
#include "platform/system_defaults.h"
#include "platform/terminal_control.h"
#include "platform/user_db.h"
#include "seclayer/account_state.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"

namespace {

// The working copy every terminal screen edits, and the mode of TC/E.
prtc_entry working;
int creating = 0;

// ---- writing ----------------------------------------------------------------------

// The put in the quiet zone; `audit` runs after a put that succeeded.
template <typename Audit>
const char *put_terminal(prtc_entry *entry, const char *name, char *errbuf, size_t len, Audit audit) {
    // Success and failure meet again at the single exit_quiet_zone, so the zone is left either
    // way. The audit runs inside it.
    enter_quiet_zone();
    int stored = putprtcnam(name, entry);
    if (stored)
        audit();
    else
        std::snprintf(errbuf, len, "%s: %s", control_text("failed,upd_defs"), name);
    exit_quiet_zone();
    return stored ? nullptr : errbuf;
}

// ---- create or examine ------------------------------------------------------------

module_table tce_texts{"title,terminal", "create-audit,terminal", "update-audit,terminal",
                       "adminlock,terminal", "exceeded,terminal"};
enum { TCE_TITLE, TCE_CREATE_AUDIT, TCE_UPDATE_AUDIT, TCE_ADMINLOCK, TCE_EXCEEDED };

// Field numbers on the form. Fields 1 to 9 only display; from 10 on there are three trios of three
// fields, which start at 10, 13 and 16.
enum {
    TCE_NAME = 0,
    TCE_LOCK_NOTICE = 1,
    TCE_LAST_DISPLAY = 9,
    TCE_TRIES = 10,
    TCE_DELAY = 13,
    TCE_TIMEOUT = 16,
    TCE_LAST_FIELD = 18
};

form_rec tce_pages[1];
evod tce_trios[3];

const char *T_subject(fm_form *form) {
    return fm_get_text(form, 0);
}

const char *T_CorE_execute(char *buf, int size);
screen tce_screen = {"TC/E", 1, tce_pages, T_CorE_execute, T_subject, nullptr, {}};

void show_user(fm_form *form, int field, tc_flags flag, uid_t uid) {
    char id[32];
    const char *name = nullptr;
    // Three outcomes: without the flag the uid was never set and the NONE text shows; a known uid
    // shows its name; an unknown one, say 250, shows as digits. `id` is declared outside the
    // branch because `name` may point into it until the field is set.
    if (!(working.own_flags & flag)) {
        name = mf_kept_text("NONE,*,kvf");
    } else if (!(name = pw_idtoname(uid))) {
        std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(uid));
        name = id;
    }
    fm_set_text(form, field, name);
}

void show_time(fm_form *form, int field, tc_flags flag, time_t when) {
    fm_set_text(form, field, working.own_flags & flag ? date_text(when) : control_text("NEVER,*"));
}

// What each trio holds: its flag, and its value as text.
struct trio_kind {
    int first;
    tc_flags flag;
    char *(*text)(const tc_fields &values, char *buf, size_t len);
    const char *(*check)(const char *text, char *buf, size_t len);
};

char *tries_text(const tc_fields &v, char *buf, size_t len) {
    return login_tries_text(v.max_tries, buf, len);
}
char *delay_text(const tc_fields &v, char *buf, size_t len) {
    return login_delay_text(v.delay, buf, len);
}
char *timeout_text(const tc_fields &v, char *buf, size_t len) {
    return login_timeout_text(v.timeout, buf, len);
}

// Indexed by trio number, which is_no_limit and store_trio_value also use: 0 tries, 1 delay, 2
// timeout. A change of order here must be made there too.
const trio_kind trio_kinds[3] = {
    {TCE_TRIES, TC_MAXTRIES, tries_text, check_login_tries},
    {TCE_DELAY, TC_DELAY, delay_text, check_login_delay},
    {TCE_TIMEOUT, TC_TIMEOUT, timeout_text, check_login_timeout},
};

// Whether a valid tries or timeout text means no limit: the keyword, or a
// timeout of 0 typed as a number.
bool is_no_limit(int trio, const char *text) {
    unsigned tries = 1;
    unsigned short timeout = 1;
    if (trio == 0)
        return str_to_login_tries(text, &tries) && tries == 0;
    return trio == 2 && str_to_login_timeout(text, &timeout) && timeout == 0;
}

// The trio's value stored in the working entry.
void store_trio_value(int trio, const char *text) {
    tc_fields &own = working.own;
    switch (trio) {
    case 0: {
        unsigned tries = 0;
        str_to_login_tries(text, &tries);
        own.max_tries = static_cast<uint16_t>(tries);
        break;
    }
    case 1:
        str_to_login_delay(text, &own.delay);
        break;
    default:
        str_to_login_timeout(text, &own.timeout);
        break;
    }
}

void fill_display_fields(fm_form *form) {
    int state = terminal_lock_state(&working);
    fm_set_text(form, TCE_LOCK_NOTICE, state & LOCK_ADMIN ? tce_texts.text(TCE_ADMINLOCK) : "");
    const tc_fields &v = working.own;
    show_user(form, 2, TC_SUCC_UID, v.last_login_uid);
    show_time(form, 3, TC_SUCC_TIME, v.last_login);
    show_user(form, 4, TC_OUT_UID, v.last_logout_uid);
    show_time(form, 5, TC_OUT_TIME, v.last_logout);
    show_user(form, 6, TC_FAIL_UID, v.last_bad_uid);
    show_time(form, 7, TC_FAIL_TIME, v.last_bad_login);
    char count[16];
    // The count is formatted in any case but shown only if its flag is set; a stored 0 thus reads
    // 0, while an unset count gets the NONE text.
    std::snprintf(count, sizeof count, "%d", v.bad_logins);
    fm_set_text(form, 8, working.own_flags & TC_FAILURES ? count : mf_kept_text("NONE,*,kvf"));
    fm_set_text(form, TCE_LAST_DISPLAY, state & LOCK_TRIES ? tce_texts.text(TCE_EXCEEDED) : "");

    for (int t = 0; t < 3; ++t) {
        const trio_kind &k = trio_kinds[t];
        char def[64], own[64];
        // A side without its flag is passed as null: a trio whose flag is set only in dflt_flags
        // gets a default text and a null own text.
        const char *def_text = working.dflt_flags & k.flag ? k.text(working.dflt, def, sizeof def) : nullptr;
        const char *own_text = working.own_flags & k.flag ? k.text(working.own, own, sizeof own) : nullptr;
        evod_init(&tce_trios[t], form, k.first, def_text, own_text);
    }
}

int check_new_terminal(const std::string &name, const char *path) {
    // Existing names are refused first, so create does not go on to replace an entry. `working` is
    // reset only after all the refusals are past, so a rejected name leaves it as it was.
    if (getprtcnam(name.c_str()))
        return refuse_field(control_text("exists,terminal"));
    if (!is_char_device(path))
        return refuse_field(control_text("notcdev,terminal"));
    if (str_is_blank(name.c_str()) || name.size() > PRTC_NAME_MAX)
        return refuse_field(control_text("toolong,terminal"));
    working = prtc_entry{};
    working.own.name = name;
    working.own_flags = TC_NAME | TC_LOCK; // explicitly unlocked
    setprdfent();
    // With any result but 1, dflt_flags stays zero and no trio gets a default text.
    if (agetdefault() == 1)
        read_tc_fields(&working.dflt, &working.dflt_flags);
    return 1;
}

int check_tce_name(fm_form *form) {
    std::string path = device_path_of_field(form, TCE_NAME);
    std::string name = strip_device_field(form, TCE_NAME);
    if (creating) {
        if (!check_new_terminal(name, path.c_str()))
            return 0;
    } else {
        const prtc_entry *found = getprtcnam(name.c_str());
        if (!found)
            return refuse_field(control_text("notfound,terminal"));
        working = *found;
    }
    fill_display_fields(form);
    fm_hide_field(form, TCE_NAME);
    // Values just loaded from a stored entry are not edits, so their change marks are cleared; a
    // new terminal keeps its marks.
    if (!creating)
        fm_clear_changed(form);
    return 1;
}

int T_CorE_check(int field) {
    fm_form *form = tce_pages[0].form;
    if (field == TCE_NAME)
        return check_tce_name(form);
    if (field < TCE_TRIES || field > TCE_LAST_FIELD)
        diag_fatal("T_CorE_check(%d) s.n.h.", field);
    // Field 14, for example, gives (14 - 10) / 3 = 1, the delay trio.
    int t = (field - TCE_TRIES) / 3;
    // A result of -1 accepts the field with no more to check, and -2 refuses it for want of a
    // default; any other result is the number of the field whose text is checked next.
    int r = evod_chk(&tce_trios[t], field);
    if (r == -1)
        return 1;
    if (r == -2)
        return refuse_field(control_text("nodefault,*"));
    char buf[EXECUTE_BUF];
    const char *text = fm_get_text(form, r);
    if (const char *error = trio_kinds[t].check(text, buf, sizeof buf))
        return refuse_field(error);
    if (is_no_limit(t, text))
        fm_set_text(form, r, control_text("infinite,*"));
    return 1;
}

const char *T_CorE_execute(char *buf, int size) {
    fm_form *form = tce_pages[0].form;
    for (int t = 0; t < 3; ++t) {
        const trio_kind &k = trio_kinds[t];
        // Without an explicit own value the flag is cleared. The old value may stay in `own`, but
        // it no longer counts as set.
        if (!evod_is_explicit(&tce_trios[t])) {
            working.own_flags &= ~k.flag;
            continue;
        }
        // The own value sits in the last field of the trio: 12, 15 or 18. It is checked again
        // before it is stored, and an error returns before the write.
        const char *text = fm_get_text(form, k.first + 2);
        if (const char *error = k.check(text, buf, static_cast<size_t>(size)))
            return error;
        store_trio_value(t, text);
        working.own_flags |= k.flag;
    }
    const char *audit = tce_texts.text(creating ? TCE_CREATE_AUDIT : TCE_UPDATE_AUDIT);
    return write_terminal_control(&working, fm_get_text(form, TCE_NAME), audit, buf,
                                  static_cast<size_t>(size));
}

// ---- delete, lock and unlock ------------------------------------------------------

// A screen of the terminal's name only: what may refuse the terminal after
// it is found, and what the execute step changes.
struct name_screen {
    const char *code;
    module_table texts; // the title first, then the refusal of `refuses`
    fm_chooser chooser;
    bool (*refuses)(int lock_state);
    const char *(*apply)(char *buf, size_t len);
    form_rec pages[1];
    screen scr;
};
// name_check and name_execute get no screen argument and find theirs here, so run_name_screen must
// set it before the form can call them.
name_screen *active = nullptr;

int name_check(int field) {
    if (field != 0)
        diag_fatal("%s_check(%d) s.n.h.", active->code, field);
    std::string name = strip_device_field(active->pages[0].form, 0);
    const prtc_entry *found = getprtcnam(name.c_str());
    if (!found)
        return refuse_field(control_text("notfound,terminal"));
    if (active->refuses && active->refuses(terminal_lock_state(found)))
        return refuse_field(active->texts.text(1));
    working = *found;
    return 1;
}

const char *name_execute(char *buf, int size) {
    return active->apply(buf, static_cast<size_t>(size));
}

const char *delete_terminal(char *buf, size_t len) {
    working.own_flags &= ~TC_NAME; // a terminal written without its name is removed
    return write_terminal_control(&working, working.own.name.c_str(), active->texts.text(1), buf, len);
}

const char *lock_terminal(char *buf, size_t len) {
    working.own_flags |= TC_LOCK;
    working.own.locked = true;
    return write_terminal_lock(&working, TERMINAL_LOCK_OP, buf, len);
}

const char *unlock_terminal(char *buf, size_t len) {
    int state = terminal_lock_state(&working);
    // The two causes are cleared one by one, as a terminal may have both. TC_LOCK stays set with
    // `locked` false, which records an explicit unlock, and the failure count is stored as a known
    // 0 and not just unmarked.
    if (state & LOCK_ADMIN) {
        working.own_flags |= TC_LOCK;
        working.own.locked = false;
    }
    if (state & LOCK_TRIES) {
        working.own_flags |= TC_FAILURES;
        working.own.bad_logins = 0;
    }
    return write_terminal_lock(&working, TERMINAL_UNLOCK_OP, buf, len);
}

// Only LOCK_ADMIN blocks a new lock; a terminal locked by failed tries alone can still be locked
// on the TL screen.
bool is_locked(int state) {
    return state & LOCK_ADMIN;
}
bool is_unlocked(int state) {
    return state == 0;
}

// `refuses` is null, so no lock state blocks a delete, and the second text is the audit text of
// delete_terminal rather than a refusal.
name_screen delete_screen{
    "TD", {"delete,terminal", "okrm-audit,terminal"}, ppterm, nullptr, delete_terminal, {}, {}};
name_screen lock_screen{
    "TL", {"lock,terminal", "locked,terminal"}, ppterm_unlocked, is_locked, lock_terminal, {}, {}};
name_screen unlock_screen{
    "TU", {"unlock,terminal", "unlocked,terminal"}, ppterm_locked, is_unlocked, unlock_terminal, {}, {}};

int run_name_screen(name_screen &ns) {
    active = &ns;
    ns.pages[0].title = ns.texts.text(0);
    ns.pages[0].templ = account_screen(ns.code)->templates[0];
    // Filled on the first run only. It points into `ns`, so the screens must be objects that stay
    // in place, as the three above do.
    if (!ns.scr.name)
        ns.scr = screen{ns.code, 1, ns.pages, name_execute, T_subject, nullptr, {}};
    initform(&ns.scr, INITFORM_CONFIRM | INITFORM_ERROR);
    initform_report(&ns.scr);
    fm_set_check(ns.pages[0].form, name_check);
    fm_set_chooser(ns.pages[0].form, 0, ns.chooser);
    return present_form(&ns.scr);
}

} // namespace

const char *write_terminal_control(prtc_entry *entry, const char *name, const char *audit_text, char *errbuf,
                                   size_t len) {
    return put_terminal(entry, name, errbuf, len, [&] { sa_audit_subsystem(0, name, audit_text); });
}

const char *write_terminal_lock(prtc_entry *entry, int op, char *errbuf, size_t len) {
    const std::string name = entry->own.name;
    return put_terminal(entry, name.c_str(), errbuf, len, [&] { sa_audit_lock(op, name.c_str()); });
}

int fnT_CorE(int create) {
    // Set before the form runs: it picks the name rule in check_tce_name and the audit text in
    // T_CorE_execute.
    creating = create;
    tce_pages[0].title = tce_texts.text(TCE_TITLE);
    tce_pages[0].templ = account_screen("TC/E")->templates[0];
    initform(&tce_screen, INITFORM_CONFIRM | INITFORM_ERROR);
    initform_report(&tce_screen);
    fm_form *form = tce_pages[0].form;
    fm_set_check(form, T_CorE_check);
    // check_tce_name hides this field after it accepts a name, so each run shows it again.
    fm_show_field(form, TCE_NAME);
    fm_set_chooser(form, TCE_NAME, create ? ppcdev : ppterm);
    for (int f = TCE_LOCK_NOTICE; f <= TCE_LAST_DISPLAY; ++f)
        fm_hide_field(form, f);
    return present_form(&tce_screen);
}

int fnT_CorE_examine(int) {
    return fnT_CorE(0);
}

int fnT_CorE_create(int) {
    return fnT_CorE(1);
}

int fnTD(int) {
    return run_name_screen(delete_screen);
}

int fnTL(int) {
    return run_name_screen(lock_screen);
}

int fnTU(int) {
    return run_name_screen(unlock_screen);
}
