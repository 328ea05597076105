// The text pager: up to five texts open at once, each in a slot, shown in a
// window and scrolled vertically and horizontally, searched with patterns,
// with standout and line-drawing attributes marked on companion lines (a line
// ending in "@@" is followed by its attribute line).
#pragma once

#include <curses.h>

#include <cstdio>

constexpr int pg_slots = 5;
constexpr int pg_line_max = 1024;

// Each open gives the window colour class scan_window and returns the slot,
// or -1 (all five busy, or a bad argument).
// A null-terminated array of `count` lines (0 counts as 1; a count that
// differs from the array's length fails).  The strings stay the caller's.
int pg_open_lines(char **lines, int count, WINDOW *win, int scroll_bar);
// A file by name; anything that is not a regular file is refused.
int pg_open_file(const char *path, WINDOW *win, int scroll_bar);
// Bytes start to end of an open file (which stays the caller's).
int pg_open_range(FILE *fp, WINDOW *win, long start, long end, int scroll_bar);
// Frees the slot, closing a file the pager opened itself.
int pg_close(int slot);

// One key (0 reads one) repeated `count` times (below 1: once, or the count
// typed as digits before it), then the window is redrawn.  0 when the key was
// handled; otherwise the key itself (270 for down or page down at the end
// with stop-at-end on); -1 for a slot that is not open.
int pg_key(int slot, int key, int count);
// Reads and handles keys until cancel (354), or with `until_unhandled` until
// the first key the pager does not handle; returns that key.
int pg_run(int slot, int until_unhandled);

int pg_set_hstep(int slot, int step);    // 0 switches horizontal scrolling off
int pg_set_indent(int slot, int indent); // blank columns left of every line
int pg_set_hmax(int slot, int width);    // largest offset from a line width
// Whether a move of less than a window scrolls it (with the terminal's own
// scrolling where it has it; on at open); returns the old value.
int pg_set_line_scroll(int slot, int on);
int pg_set_stop_at_end(int slot, int on);
// 1 when the last line of the text is shown.
int pg_at_end(int slot);
// How many lines are shown; the first one shown (lines count from 1).
int pg_shown_lines(int slot);
int pg_first_line(int slot);
// The number of lines, reading a file to its end to count them.
int pg_line_count(int slot);
// The line of the last search hit (0 none).
int pg_hit_line(int slot);

// Digits, ":", ";", "|", 257, 258, 261, 267, 268, 270, 273, 274 are pager
// keys; with `more` also space, 259, 260, 352 and 354.
int pg_is_key(int key, int more);

// Reads one line into `buf` (of `size` bytes), drops the newline and skips
// the rest of an over-long line; the length, or -1 at the end.
int pg_read_line(FILE *fp, char *buf, int size);

// The curses line-drawing character a graphics letter stands for ("a" plus
// 1 up, 2 right, 4 down, 8 left); other characters are returned as they are.
chtype pg_graphic(int letter);
