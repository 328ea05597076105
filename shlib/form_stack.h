// The stack of nested form windows through which every task form runs:
// level 0 is the main form window; a form with another title opens a new
// window over it, which closes again unless the caller asked to keep it.
#pragma once

#include "framework/form_file.h"

#include <curses.h>

#include <string>

struct form_level {
    fm_form *form = nullptr;
    std::string title;
    WINDOW *win = nullptr;
    WINDOW *snapshot = nullptr; // the screen before the level opened; none for level 0
    int offset = 0;
};

// Runs `form` inside the stack and returns the key that ended it (352
// accepted, 354 cancelled, 272 the action key).  The top level is reused
// when its title equals `title`.
int process_form(fm_form *form, const char *title);
// 1: the next process_form leaves the level it opens open (one-shot).
void set_form_keep(int flag);
// Offset of the next window process_form opens: n rows lower and n columns
// to the right (0 to 5; other values give 0).  An offset that would put the
// window past the screen's bottom is lowered to the largest that fits.
void set_form_offset(int n);
// Closes the top n levels; the last one closed puts its screen back.
void close_form_levels(int n);
// A copy of the top level; false when the stack is empty.
bool current_form_level(form_level *out);
int form_depth();
