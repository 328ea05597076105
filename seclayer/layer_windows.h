// The security layer's screen: five fixed "dimension" windows, a stack of
// framed windows over the forms area, the nine-position box placer and the
// two display strategies that make the windows the stack needs.
#pragma once

#include <curses.h>

struct fm_form;

// The dimension windows, in the order they are made.
enum dimension_window {
    DIM_CONTEXT,       // "context message": the menu's mode window
    DIM_TOP_PROMPT,    // "top prompt line": menu line, description line of forms, message window 1
    DIM_BOTTOM_PROMPT, // "bottom prompt line": menu description line, message window 2
    DIM_ERROR,         // "error message": message window 0
    DIM_FORMS,         // "forms area": the backdrop of the window stack
    DIM_COUNT
};

// Makes the five windows; returns the number that could not be made.
int create_dimension_windows();
// Reports each missing window and then ends the run when any is missing.
void report_dimension_windows();
WINDOW *dimension_window(int which);

// A pair of sizes, offsets or margins.
struct box_pair {
    short cols;
    short lines;
};

// Places a box of `request` by `type` (row * 3 + column: 0 left/top, 1
// centre/middle, 2 right/bottom); a null pair takes its default (minimum
// {1,1}, offset {0,0}, padding {1,1}, leading margin {0,5}, trailing margin
// {0,1}).  A type above 8 ends the run.
void box_dim(box_pair *pos, box_pair *size, int type, box_pair request, const box_pair *minimum,
             const box_pair *offset, const box_pair *padding, const box_pair *lead, const box_pair *trail);

// A framed window for a box of `lines` x `cols` (or the form's layout)
// placed by box_dim with the defaults; null when it cannot be made.
WINDOW *box_window_sized(int lines, int cols, int type, int line_offset, int col_offset);
WINDOW *box_window(const fm_form *form, int type, int line_offset, int col_offset);

// Display strategies: make the window for a form at a stack depth.
using display_strategy = WINDOW *(*)(const fm_form *form, int depth);
WINDOW *default_window(const fm_form *form, int depth); // top centre, a line lower each level
WINDOW *full_window(const fm_form *form, int depth);    // nearly the whole screen
void set_display_strategy(display_strategy strategy);

// The pick dialog's window: bottom right, `rows` x `width` and a margin.
WINDOW *pick_window(int rows, int width, int depth);

// Stacks `win` (made by the display strategy for `form` when null) with its
// border and `title`; null when no window could be made or stacked.
WINDOW *push_window(const fm_form *form, WINDOW *win, const char *title);
// Takes the top window off (freeing it when the stack made it); redraws the
// status line when `redraw_status` or when the stack is empty now.
void pop_window(int redraw_status);
void redraw_windows();
// The number of stacked windows the stack made itself.
int window_depth();
