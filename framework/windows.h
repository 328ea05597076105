// Framed windows: a bordered outer window and an inner sub-window, one cell
// inside the border, that callers draw into and pass around.  Every function
// finds the frame through the inner window's parent; given a plain window
// (one without a parent) it acts on that window itself.
#pragma once

#include <curses.h>

struct fm_form;

// Title positions on a border line.
enum { pp_left = 1, pp_centre = 2, pp_right = 3 };

// A framed window whose outer window is rows x cols at (row, col); returns
// the inner window, or null when rows or cols are not above 2, the position
// is negative, curses cannot make the windows or the terminal has no
// line-drawing upper-left corner.
WINDOW *pp_new(int rows, int cols, int row, int col);
// Deletes the inner window and then the outer one (or the window itself when
// it has no parent).  ERR for null.
int pp_free(WINDOW *win);

// A framed window two rows and two columns larger than the form's layout,
// at (row, col) (pp_open_for_form) or centred on the screen with `title`, when
// one is given, at title position `pos` (pp_open_centred_for_form); null as
// for pp_new, so also when the form does not fit the screen's width or height
// for centring.
WINDOW *pp_open_for_form(const fm_form *form, int row, int col);
WINDOW *pp_open_centred_for_form(const fm_form *form, const char *title, int pos);

// Redraw the top (bottom) border line from its left corner up to the right
// corner, then write `text` on it at `pos`.  0 for a null or empty text (the
// line is not touched), else 1; another position redraws the line only.
int pp_title(WINDOW *win, const char *text, int pos);
int pp_bottom_title(WINDOW *win, const char *text, int pos);
// Redraws the whole border (0 for a plain window).
int pp_redraw_border(WINDOW *win);

// Insert a blank line at (delete the line at) the inner window's cursor row,
// moving the rows below cell by cell so the border stays; the cursor stays.
int pp_insert_line(WINDOW *win);
int pp_delete_line(WINDOW *win);

// Pass the inner window's changes to the outer window, then refresh, mark for
// refresh, touch or erase the outer window (erasing takes the border too).
// Refreshing also draws the soft labels when they changed.
int pp_refresh(WINDOW *win);
int pp_noutrefresh(WINDOW *win);
int pp_touch(WINDOW *win);
int pp_erase(WINDOW *win);
// curses overwrite of the outer (or plain) window onto `other`.
int pp_overwrite(WINDOW *win, WINDOW *other);

// A scroll bar on the right border for a list of `total` lines with the
// current line `pos` (pp_scroll_bar), or for a page of the inner window's
// height starting at line `first` (pp_scroll_bar_page).  0 for a plain window
// or a terminal without arrows; 1 otherwise (nothing is drawn when the list
// fits the inner window).
int pp_scroll_bar(WINDOW *win, int total, int pos);
int pp_scroll_bar_page(WINDOW *win, int total, int first);

// Takes a scroll bar off again: the right border's vertical line is redrawn
// (the top and bottom lines, and any titles on them, stay).  0 for a plain
// window.
int pp_remove_scroll_bar(WINDOW *win);

// The column a title of `len` characters starts at on a border of `width`.
int pp_title_column(int width, int len, int pos);
// The row of the scroll-bar thumb in an outer window of `height` rows.
int pp_thumb_row(int height, int total, int pos);
int pp_thumb_row_page(int height, int rows, int total, int first);
