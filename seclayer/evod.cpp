/*
 * Keeps a choice field, a hidden default text and an explicit value field consistent with each
 * other. The choice lives in the form itself, while the trio holds only the form, the first
 * field's index and a flag for whether a real default exists. Initialise a trio before any other
 * call, because the rest find their fields through it.
 */
#include "seclayer/evod.h"

#include "framework/form_engine.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"
#include "seclayer/text_utils.h"

namespace {

int choice(const evod *t) {
    return fm_get_choice_value(t->form, t->first);
}

bool has_default(const evod *t) {
    return t->flags & EVOD_HAS_DEFAULT;
}

void choose_explicit(evod *t) {
    fm_select_value(t->form, t->first, EVOD_EXPLICIT);
    fm_show_field(t->form, t->first + 2);
}

void choose_default(evod *t) {
    fm_select_value(t->form, t->first, EVOD_DEFAULT);
    fm_hide_field(t->form, t->first + 2);
}

// The default field's text and flag: the default, or the standard "none".
void set_default_text(evod *t, const char *def) {
    if (def)
        t->flags |= EVOD_HAS_DEFAULT;
    else
        t->flags &= ~EVOD_HAS_DEFAULT;
    fm_set_text(t->form, t->first + 1, def ? def : mf_kept_text("NONE,*,kvf"));
}

} // namespace

void evod_init(evod *trio, fm_form *form, int first, const char *def, const char *value) {
    trio->form = form;
    trio->first = first;
    fm_hide_field(form, first + 1);
    set_default_text(trio, def);
    // A given value wins over the default. With neither, the explicit choice is made, so the user
    // is shown a field to fill in.
    if (!value && has_default(trio)) {
        choose_default(trio);
        fm_set_text(form, first + 2, "");
    } else {
        choose_explicit(trio);
        fm_set_text(form, first + 2, value);
    }
    fm_show_field(form, first);
}

int evod_chk(evod *trio, int field) {
    if (field == trio->first + 2)
        return field;
    if (field != trio->first)
        diag_fatal("evod_chk s.n.h. (f1 = %d, fieldno = %d)", trio->first, field);
    if (choice(trio) == EVOD_EXPLICIT) {
        fm_show_field(trio->form, trio->first + 2);
        return -1;
    }
    // The refused choice stays in the form, and the value field keeps its text and visibility.
    if (!has_default(trio))
        return -2;
    fm_hide_field(trio->form, trio->first + 2);
    // Emptying the field also lets evod_set_default see it as blank later and keep the default
    // chosen.
    fm_set_text(trio->form, trio->first + 2, "");
    return -1;
}

void evod_set_default(evod *trio, const char *def) {
    set_default_text(trio, def);
    // Text already in the value field is never discarded for a new default: the choice then stays
    // as it is. A blank value field switches to the default, even if the explicit choice was set.
    if (!def)
        choose_explicit(trio);
    else if (str_is_blank(fm_get_text(trio->form, trio->first + 2)))
        choose_default(trio);
}

const char *evod_value(evod *trio) {
    return fm_get_text(trio->form, choice(trio) == EVOD_EXPLICIT ? trio->first + 2 : trio->first + 1);
}

int evod_is_explicit(evod *trio) {
    return choice(trio) == EVOD_EXPLICIT;
}

// Only visibility changes; the choice and texts remain, and evod_enable works out from them what
// to show.
void evod_disable(evod *trio) {
    fm_hide_field(trio->form, trio->first);
    fm_hide_field(trio->form, trio->first + 2);
}

void evod_enable(evod *trio) {
    fm_show_field(trio->form, trio->first);
    switch (choice(trio)) {
    case EVOD_EXPLICIT:
        fm_show_field(trio->form, trio->first + 2);
        break;
    case EVOD_DEFAULT:
        // A default choice with no default behind it, such as one evod_chk refused, is turned into
        // the explicit choice.
        if (has_default(trio))
            fm_hide_field(trio->form, trio->first + 2);
        else
            choose_explicit(trio);
        break;
    default:
        diag_fatal("evod_enable s.n.h.");
    }
}
