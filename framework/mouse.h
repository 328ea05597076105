// Mouse and event-queue input.  Where the platform's event queue exists,
// keyboard and pointer are read through it; on this host it does not, so
// ap_mouseinit fails (error 1) and the terminal path is used.  Also the
// X-terminal window controls and the pause and resume around child commands.
#pragma once

#include <curses.h>

// The framework's event record, delivered with code 1000.
enum {
    ev_kind_other = 1,
    ev_kind_button = 2,
    ev_kind_position = 4,
    ev_kind_multiple = 8,
    ev_kind_report = 16
};
struct fw_event {
    int kind = 0;
    long time = 0; // milliseconds
    int state = 0; // button state (kind 2)
    int col = 0;   // position (kinds 4 and 16)
    int row = 0;
};
// The record that goes with the last 1000 read.
extern fw_event key_event;
// The last pointer position (for the menu engine, the list and the pager).
extern int mouse_row, mouse_col;

// A shape call-back: the pointer shape for a screen position in a window.
typedef int (*mouse_shape_fn)(WINDOW *win, int row, int col);

// 1 when the mouse is active.  Refused in an xterm (kind 1).
int ap_mouseinit();
// Mouse off: queue closed, virtual-terminal switching automatic again.
void ap_mouseoff();
// Around child commands and suspensions; each acts once until the other.
void ap_input_pause();
void ap_input_resume();
// 1 while paused.
int ap_input_paused();

// X-terminal window controls: 1 sent, 0 with error 12 when not in one (kind
// 2 only for tracking and pointer shape).
int xterm_enter();
int xterm_leave();
int xterm_tracking(int on);
int xterm_pointer_shape(int shape);
int xterm_request_report();
struct xterm_window {
    int min_cols, min_rows;
    int max_cols, max_rows;
    int cols, rows;
    const char *icon_title;
    const char *window_title;
};
// A null record puts back the size and titles of xterm_enter.
int xterm_set_window(const xterm_window *w);

// Virtual-terminal process mode: 0 with error 4 (no virtual terminals here).
int vt_process_mode();
void mouse_set_rectangle(int col0, int col1, int row0, int row1, int xdiv, int ydiv, int interval_ms);

// Turns one event of the platform's queue into the framework's record (the
// event reader's step); 0 when the event gives none.
struct ev_event;
int mouse_event_record(const ev_event &ev, fw_event &rec);

// A key or a framework mouse code for the key reader.
int key_or_mouse(WINDOW *win, mouse_shape_fn shape, int motion);
// Records a position event; 1 when it lies inside the window.
int mouse_track(WINDOW *win, mouse_shape_fn shape, const fw_event *ev);
