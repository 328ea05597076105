// The plain-text screen dump that print screen writes: each row of a window
// as text, line-drawing cells as "-", "|" and "+", standout blanks as "_".
#pragma once

#include <curses.h>

#include <cstdio>
#include <string>

// Writes every row of `win` to `fp`: `indent` blanks, the cells up to the
// last one that is not a plain blank, a newline.  0, or -1 when the window or
// the file is missing or writing fails.
int screen_dump(WINDOW *win, FILE *fp, int indent);

// The text screen_dump writes for one row of a window (without the newline).
std::string screen_dump_row(WINDOW *win, int row);

// The whole text screen_dump writes for `win`.
std::string screen_dump_text(WINDOW *win, int indent);
