// The fixed windows below the menu bar that the menu program and the task
// programs share, the pop-up geometry of their lists, and the small window
// helpers around them.
#pragma once

#include <curses.h>

// The standard windows, made once by openflist_win.  Framed windows are held
// by their inner window (framework/windows.h).
struct std_windows {
    WINDOW *flist = nullptr;      // framed: the file list
    WINDOW *form = nullptr;       // framed 17 x 80 at 5,0: the main form window
    WINDOW *keyhelp = nullptr;    // the key-help line
    WINDOW *error = nullptr;      // the error line
    WINDOW *scan = nullptr;       // framed 17 x 80 at 5,0
    WINDOW *prompt1 = nullptr;    // row 1
    WINDOW *prompt2 = nullptr;    // row 2
    WINDOW *screen = nullptr;     // rows 5 to the bottom
    WINDOW *confirm = nullptr;    // framed 8 x 32 at the bottom right
    WINDOW *small_form = nullptr; // framed 8 x 20
};
extern std_windows std_win;

// Makes the standard windows in their fixed order; a window that cannot be
// made is fatal class 0 with that window's routine name.
void openflist_win();
// Frees every standard window that exists (and the helpers' own windows).
void close_std_windows();

// A pop-up's size and place for `items` items of at most `widest`
// characters: place 50 centres it, any other place puts it at the bottom
// right.
struct popup_place {
    int width, height, col, row;
};
popup_place popup_geometry(int items, int widest, int place);

// A framed pop-up of popup_geometry, its border drawn, `title` (may be null)
// centred on the top border, refreshed.  Fatal class 0 when it cannot be
// made.
WINDOW *open_choice_win(const char *title, int items, int widest, int place);

// Writes `text` at the window's cursor and refreshes.
void put_message(WINDOW *win, const char *text);
// Erases, touches and refreshes a framed window.
void clear_win(WINDOW *win);
// The error line: erased, then `text` in standout padded with blanks to
// COLS-1 characters.
void show_error(const char *text);

// Screen copies in two slots (0 and 1): open_overlay takes a copy of what the
// screen shows; close_overlay puts it back on the terminal and frees it.
void open_overlay(int slot);
void close_overlay(int slot);

// The main form window erased and the rows from 22 down cleared: every
// task's form opener calls it when its forms are done.
void close_form_win();
