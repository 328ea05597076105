// The colour scheme: eleven window classes, each with its own curses colour
// pair, from a built-in table that the user's scheme file can change.
#pragma once

#include <curses.h>

#include <cstdio>

// Window classes; the class number is also the colour pair number.
enum window_class {
    menu_window = 1,
    desc_window,
    context_window,
    date_window,
    mode_window,
    error_window,
    point_window,
    form_window,
    prompt_window,
    scan_window,
    edit_window,
};
constexpr int window_class_count = 11;

// Reads the scheme for `owner` ("<home>/.<name>", else <name> along the
// framework's file search) and initialises colour pairs 1 to 11.
void col_load_scheme(const char *owner, const char *name);

// When colour is in use, turns on the class's colour pair in the window's
// attributes; otherwise does nothing.
void set_window_colour(WINDOW *win, int cls);

// The attribute a highlight is drawn in: standout, or reverse video on a
// terminal that cannot show standout over a colour pair (curses would drop
// it there, and the highlight would vanish only when colour is on).
attr_t highlight_attr();

// Applies the scheme lines of `fp` that belong to `owner` to the classes'
// colours, reporting bad lines on standard error.  Used by col_load_scheme;
// exposed so the parser can be checked without a terminal.
void col_read_scheme(FILE *fp, const char *owner);

// The foreground and background a class has now (after the defaults and any
// scheme lines); false for a class outside 1 to 11.
bool col_class_colours(int cls, short *fg, short *bg);

// Puts every class back to the built-in table.
void col_reset_scheme();
