// The key reader every screen uses, the framework key codes, the pending exit
// and interrupt requests that unwind the screens to the top menu, and the
// hot keys that work everywhere: help, exit, print screen, redraw, the user
// key slots and the soft-label key menu (control-F).
#pragma once

#include "framework/mouse.h"

#include <curses.h>

// Framework key codes (fw_key).  Codes below 256 are characters.
enum fw_key_code {
    FK_BREAK = 256,
    FK_DOWN = 257,
    FK_UP = 258,
    FK_LEFT = 259,
    FK_RIGHT = 260,
    FK_HOME = 261,
    FK_BACKSPACE = 262,
    FK_INSERT_LINE = 263,
    FK_DELETE_CHAR = 264,
    FK_INSERT_CHAR = 265,
    FK_CLEAR_EOL = 266,
    FK_NEXT_PAGE = 267,
    FK_PREV_PAGE = 268,
    FK_PRINT = 269,
    FK_END = 270,
    FK_BACK_TAB = 271,
    FK_COMMAND = 272,
    FK_NEXT = 273,
    FK_PREVIOUS = 274,
    FK_REFERENCE = 275,
    FK_REFRESH = 276,
    FK_REPLACE = 277,
    FK_DELETE_LINE = 278,
    FK_F0 = 280,     // FK_F0 + n is function key Fn; 280 itself opens the label menu
    FK_EXTRA1 = 344, // 344 to 350: the seven extra characters
    FK_RETURN = 352,
    FK_TAB = 353,
    FK_CANCEL = 354,
    FK_QUIT = 355,
    FK_HELP = 356,
    FK_NONE = 357,
    FK_EVENT = 506,
    FK_MOUSE_MOVED = 507,
    FK_MOUSE_CANCEL = 508,
    FK_MOUSE_ACCEPT = 509,
    FK_MOUSE_CLICK = 510,
    FK_CHOICES = 705,
    FK_EXIT = 741,
    FK_MOUSE_RECORD = 1000, // internal to the input layer
    FK_XTERM_REPORT = 1001, // internal to the input layer
};
constexpr int FK_F(int n) {
    return FK_F0 + n;
}

// The pending exit request: 0 none; 1 unwind to the top menu and choose its
// last item; 2 unwind to the top menu; 3 unwind and cancel once more there.
extern unsigned char exit_request;

// Set by the menu engine while it waits for a key at its top level (the help
// pop-up forces it on so a pending request does not unwind through it).
extern int menu_at_top_level;
// How many menu runs are under way (the menu engine counts them; the help
// screen's own menu inside another run makes two).  With none, a pending
// exit or interrupt request has no top level to unwind to: the reader gives
// one cancel for it, forgets it and reads keys again.
extern int menu_runs;
// What the reader asks of the menu engine: the top-level quit key and the two
// menu windows the soft-label key menu draws on.  Unset: no quit key (354),
// no menu windows (control-F stays 280).
void key_set_menu_hooks(int (*quit_key)(), WINDOW *(*line_window)(), WINDOW *(*desc_window)());

// A key filter returns nonzero when it consumed the key.
typedef int (*key_filter_fn)(int key);
// A user key slot: its result says whether the key was consumed.
typedef int (*fkey_handler_fn)();

int get_key_ex(WINDOW *win, mouse_shape_fn shape, int motion, key_filter_fn filter);
int get_key();                   // no window, hot keys
int get_wkey(WINDOW *win);       // the usual call
int get_wkey_track(WINDOW *win); // with movement reports
int get_wkey_shape(WINDOW *win, mouse_shape_fn shape);
int get_key_raw(); // no window, no hot keys

// The next read returns `key` without reading (one key).
void unget_key(int key);

// Nonzero: SIGINT requests 1 (unwind and choose the last item); zero: 2.
void set_exit_request(int flag);
// SIGINT requests 3.
void set_cancel_request();

// User key slots 1 to 10 (other numbers are ignored): slot 1 is help, 2 exit,
// 3 to 10 the keys 283 to 290.
void set_fkey_handler(int slot, fkey_handler_fn fn);
void enable_fkey_handler(int slot, int on);

// The hot keys: print screen, redraw, help, exit, the user slots.
int hot_key_filter(int key);

// The soft-label key menu: shows labels 1-8 over the menu lines and turns a
// digit into its function key.  Returns the key to use in place of 280.
int fkey_menu();
