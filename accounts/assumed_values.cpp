/*
 * Fills form fields and brackets a form's run with a notice; a caller can gather the true results
 * of the filling step to decide whether the run needs the notice.
 */
#include "accounts/assumed_values.h"

#include "framework/form_engine.h"
#include "seclayer/layer_messages.h"
#include "seclayer/screen.h"

bool show_stored_or_assumed(fm_form *form, int field, bool stored, const char *text, const char *assumed) {
    fm_set_text(form, field, stored ? text : assumed);
    if (!stored)
        field_mark_changed(form, field);
    return !stored;
}

int present_with_assumed(screen *scr, bool assumed, const char *notice) {
    if (assumed)
        show_message(0, "%s", notice);
    int result = present_form(scr);
    if (assumed)
        show_message(0, nullptr);
    return result;
}
