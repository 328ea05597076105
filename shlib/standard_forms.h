// The three standard dialog forms that every program's form file holds or
// names: the general confirmation "((genconf", the print confirmation
// "((printconf" and the two-way switch forms.  The first choice field of
// each decides: value 0 is yes (print, the first action).
#pragma once

#include "framework/form_file.h"
#include "framework/menu_file.h"

// The confirmation form in the confirm window, its choice preset to 1 (no);
// the form is the caller's to free.
void disp_confirm_form(int *key, fm_form **form);
// 1 when the user confirmed: the action key, or the choice left on 0.
int ask_confirm();

// The print confirmation in the small form window, without a preset.
void disp_print_form(int *key, fm_form **form);
// 1 only when the form was accepted with Return and the choice is 0.
int print_confirmed();

// Runs the named switch form in a 5 x 40 pop-up titled `title`; unless it
// was cancelled, calls the menu action `second` when the choice is not 0,
// else `first` (each as a menu calls an item without a submenu).  Returns 1.
int disp_switch_form(const char *name, const char *title, menu_action first, menu_action second);

// The value of the form's first choice field (SELECT or VSELECT); -1 when
// it has none.
int first_choice_value(const fm_form *form);
