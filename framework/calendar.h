// The three-month calendar pop-up of DATE fields: arrows move by a day or a
// week, the page keys by a month, Home goes to today, Return chooses; any
// other key starts a typed date on the prompt line when there is one.
#pragma once

#include "framework/dates.h"

#include <curses.h>

// Narrowest window the three months fit in: the third month's last cell
// ends in column 66.
inline constexpr int DT_CAL_MIN_COLS = 67;
inline constexpr int DT_CAL_MIN_ROWS = 8;
// Size of the buffer a typed date is edited in.
inline constexpr int DT_CAL_TEXT = 80;

// Shows the calendar on `day` in `win` and returns the chosen day, or -1
// (cancelled, a day outside the range, or a window too small).  With a
// prompt window, a typed date is read there after `prompt`, in `text`
// (DT_CAL_TEXT characters; null: the calendar's own buffer).
dt_day dt_calendar(dt_day day, WINDOW *win, WINDOW *pwin, const char *prompt, char *text);
