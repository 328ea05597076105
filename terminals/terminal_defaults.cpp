// The terminal defaults are three values of the System Defaults entry,
// which the accounts program edits too.  The form shows the entry as it was
// when the screen opened, but the change is made to the entry as it is when
// the administrator confirms: only the three terminal values are replaced,
// so whatever else was changed meanwhile is kept.
#include "terminals/terminal_defaults.h"

#include <cstdio>
#include <string>

#include "accounts/assumed_values.h"
#include "accounts/control_rules.h"
#include "accounts/screen_messages.h"
#include "accounts/system_defaults_store.h"
#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "platform/system_defaults.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/screen.h"
#include "terminals/term_messages.h"

namespace {

enum { TRIES_FIELD, DELAY_FIELD, TIMEOUT_FIELD };

constexpr const char *entry_name = "default";

// What a field shows when the entry has no value for it.
constexpr const char *assumed_tries = "10", *assumed_delay = "2", *assumed_timeout = "40";

const form_template to_template[] = {{FM_TEXT, 0}, {FM_TEXT, 0}, {FM_TEXT, 0}, {FT_END, 0}};
form_rec to_pages[] = {{nullptr, to_template}};
module_table to_texts = {"options,terminal"};
prdf_entry to_copy;

fm_form *to_form() {
    return to_pages[0].form;
}

const char *to_subject(fm_form *) {
    return node_name();
}

screen to_screen = {"TO", 1, to_pages, TO_execute, to_subject, nullptr, {}};

// The three values from the form, checked again; null, or the first error.
const char *form_values(unsigned *tries, long *delay, unsigned short *timeout, char *buf, size_t len) {
    const char *text = fm_get_text(to_form(), TRIES_FIELD);
    if (const char *error = check_login_tries(text, buf, len))
        return error;
    str_to_login_tries(text, tries);
    text = fm_get_text(to_form(), DELAY_FIELD);
    if (const char *error = check_login_delay(text, buf, len))
        return error;
    str_to_login_delay(text, delay);
    text = fm_get_text(to_form(), TIMEOUT_FIELD);
    if (const char *error = check_login_timeout(text, buf, len))
        return error;
    str_to_login_timeout(text, timeout);
    return nullptr;
}

} // namespace

int fnTO(int) {
    to_pages[0].title = to_texts.text(0);
    initform(&to_screen, INITFORM_CONFIRM | INITFORM_ERROR);
    initform_report(&to_screen);

    char buf[SYSDEF_ERROR_BUF];
    if (const char *error = read_system_defaults(&to_copy, entry_name, buf, sizeof buf)) {
        show_message(MSG_WAIT, "%s", error);
        return MR_STAY;
    }
    fm_set_check(to_form(), TO_check);
    const tc_fields &tc = to_copy.tc;
    char text[32];
    bool assumed = show_stored_or_assumed(to_form(), TRIES_FIELD, to_copy.tc_flg & TC_MAXTRIES,
                                          login_tries_text(tc.max_tries, text, sizeof text), assumed_tries);
    assumed |= show_stored_or_assumed(to_form(), DELAY_FIELD, to_copy.tc_flg & TC_DELAY,
                                      login_delay_text(tc.delay, text, sizeof text), assumed_delay);
    assumed |= show_stored_or_assumed(to_form(), TIMEOUT_FIELD, to_copy.tc_flg & TC_TIMEOUT,
                                      login_timeout_text(tc.timeout, text, sizeof text), assumed_timeout);
    return present_with_assumed(&to_screen, assumed, control_text("assumed,options"));
}

int TO_check(int field) {
    char buf[EXECUTE_BUF];
    const char *text = fm_get_text(to_form(), field);
    const char *error = nullptr;
    bool infinite = false;
    switch (field) {
    case TRIES_FIELD: {
        unsigned tries = 0;
        error = check_login_tries(text, buf, sizeof buf);
        infinite = !error && str_to_login_tries(text, &tries) && tries == 0;
        break;
    }
    case DELAY_FIELD:
        error = check_login_delay(text, buf, sizeof buf);
        break;
    case TIMEOUT_FIELD: {
        unsigned short timeout = 0;
        error = check_login_timeout(text, buf, sizeof buf);
        infinite = !error && str_to_login_timeout(text, &timeout) && timeout == 0;
        break;
    }
    default:
        diag_fatal("TO_check(%d) s.n.h.", field);
    }
    if (error)
        return refuse_field(error);
    if (infinite)
        fm_set_text(to_form(), field, term_std.infinite);
    return 1;
}

const char *TO_execute(char *buf, int size) {
    const size_t len = static_cast<size_t>(size);
    unsigned tries = 0;
    long delay = 0;
    unsigned short timeout = 0;
    if (const char *error = form_values(&tries, &delay, &timeout, buf, len))
        return error;
    // The entry as it is now, not the screen's copy: see the top of the file.
    if (const char *error = read_system_defaults(&to_copy, entry_name, buf, len))
        return error;
    to_copy.tc.max_tries = static_cast<uint16_t>(tries);
    to_copy.tc.delay = delay;
    to_copy.tc.timeout = timeout;
    to_copy.tc_flg |= TC_MAXTRIES | TC_DELAY | TC_TIMEOUT;
    return write_system_defaults(&to_copy, entry_name, buf, len);
}
