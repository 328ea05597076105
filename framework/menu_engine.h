// The menu engine: runs a loaded menu on the menu line (row 1), the
// description line (row 2) and the mode window, reads keys, moves through the
// levels and calls the program's menu actions, whose results steer it.
#pragma once

#include <curses.h>

#include "framework/menu_file.h"

// Results of a menu action.
inline constexpr int MR_LEAVE_ALL = 0; // and every value outside 1 to 7
inline constexpr int MR_STAY = 1;
inline constexpr int MR_BACK = 2;
inline constexpr int MR_ENTER = 3;
inline constexpr int MR_ENTER_FIRST = 4; // the submenu and its first submenu
inline constexpr int MR_BACK_TWO = 5;
inline constexpr int MR_BACK_THREE = 6;
inline constexpr int MR_TOP = 7;

// Runs the menu until every level is left; returns the last key read or the
// last action result.
int menu_run(menu_state *state);

// Attaches the mode window and its title ("Ready" when empty) and makes the
// state the current one; 0 when the window is missing, else 1.
int menu_set_mode_window(menu_state *state, WINDOW *win, const char *title);
// Shows a text in the state's mode window; returns the previous text, or null
// when the state has no mode window.  The text returned stays valid until the
// next change of that state's mode text.
const char *menu_set_mode_text(menu_state *state, const char *text);
// The same on the current state (nothing without one).
const char *menu_show_mode(const char *text);
// 1: show the busy text in the mode window; 0: put back what it showed.
void menu_busy(int on);

// The next return to the current level, or the next level entered, starts on
// `item` when it is an item of the current menu.
void menu_preselect(menu_state *state, int item);
// Binds another action table (ended by a null entry).
void menu_set_table(menu_state *state, menu_action *table);
// The function that gets the keys the engine does not handle at the top level.
void menu_set_key_filter(menu_state *state, int (*filter)(int));

// The hot key of the last item of the menu shown at the top level.
int menu_quit_key();
// While a menu waits for a key at its top level the engine sets the key
// reader's menu_at_top_level (framework/keys.h).
// Lets "!" run the shell escape (1, the default) or only beep (0); the help
// screen switches it off for programs that do not allow it there.
void menu_allow_shell(int allow);

// The windows of the current state (null without one), and of a given state.
WINDOW *menu_line_window();
WINDOW *menu_desc_window();
WINDOW *menu_state_line_window(const menu_state *state);
WINDOW *menu_state_desc_window(const menu_state *state);
void menu_state_clear(menu_state *state);

// Draw the running menu (or the current state when none runs): with the
// current item highlighted, without it, or clear both lines.
void menu_draw();
void menu_draw_plain();
void menu_clear();

// Options that the programs leave off.
struct menu_options {
    bool no_redraw = false;              // the menu line is not redrawn before each key
    bool home_end = false;               // home and end move to the first and last item
    bool quick_exit = false;             // "X" or "x" at the top level ends menu_run at once
    void (*top_callback)(int) = nullptr; // -1 when level 1 becomes current, -2 when left downwards
};
extern menu_options menu_option;
