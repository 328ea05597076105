// The windows a program's menus run in: the standard windows, and the title
// window at the right of row 0 that shows the menu's title.
#pragma once

#include <curses.h>

// openflist_win, then the 13-column title window at row 0, column COLS-13.
void open_menu_windows();
WINDOW *menu_title_window();
