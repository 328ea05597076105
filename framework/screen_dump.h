// The screen dump: a window's contents as plain text (stand-in until the
// pager lands: only the dump).
#pragma once

#include <curses.h>

#include <cstdio>

// Every row of `win`: `indent` blanks, then the cells up to the last one that
// is not blank; horizontal lines become "-", vertical lines "|", other line
// drawing "+", a blank in standout "_".
void screen_dump(WINDOW *win, FILE *fp, int indent);
