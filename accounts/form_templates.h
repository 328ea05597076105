// The pages every screen of the accounts program reads from its form file,
// field by field: the templates its screens check their forms against, in
// one table so that the form file can be checked whole.
#pragma once

#include "seclayer/screen.h"

struct account_screen_forms {
    const char *name; // the screen code of "((<name>-form<n>"
    int pages;
    const form_template *const *templates; // one a page
    int aux_mask;                          // INITFORM_CONFIRM, _ERROR, _EXIT
};

// The rows of a list field's window.
inline constexpr int LIST_FIELD_ROWS = 3;

// The exit form of account creation: the message, what to do next, and
// whether to go on.
extern const form_template uc_exit_template[];

extern const account_screen_forms account_forms[];
extern const int account_form_count;

// The templates of a screen's pages, or null for a name not in the table.
const account_screen_forms *account_screen(const char *name);
