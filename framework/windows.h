// Framed windows: a bordered outer window and an inner window that callers
// draw into (stand-in until framed windows land: creation, title, refresh and
// freeing only).
#pragma once

#include <curses.h>

// A framed window of `rows` x `cols` at (row, col); returns the inner window,
// or null when rows or columns are not above 2, the position is negative or
// curses cannot make the windows.
WINDOW *pp_new(int rows, int cols, int row, int col);
// Deletes the outer window of a framed window (or a plain window itself).
int pp_free(WINDOW *win);
// Redraws the top border and writes `text` on it: position 1 left, 2
// centred, 3 right; a null or empty text writes nothing and returns 0.
int pp_title(WINDOW *win, const char *text, int position);
// Passes the inner window's changes to the outer one and refreshes it.
int pp_refresh(WINDOW *win);
int pp_noutrefresh(WINDOW *win);
