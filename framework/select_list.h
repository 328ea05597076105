// The selection list: a null-terminated array of strings shown in columns in a
// window, from which the user chooses one item or marks several, by cursor and
// page keys, the first letter of an item, a pattern search or the mouse.
// The item strings stay the caller's; the list never frees them.
#pragma once

#include <curses.h>

#include <string>
#include <vector>

struct list_state;

// Called with the new current item whenever it changes.
typedef void (*list_callback)(int current);

// A list over `items` with columns of `width` characters of text, in `win`
// (colour class point_window); null without a window or memory.
list_state *list_new(char **items, int width, WINDOW *win);
void list_free(list_state *ls);

// Single selection: the index chosen, or -1 on cancel or for an empty list.
int list_select(list_state *ls);
// Multiple selection: the marked indexes followed by -1 (the current item
// alone when none was marked); empty on cancel.  The marks are cleared
// afterwards.  The vector is the caller's; the list keeps no copy.
std::vector<int> list_select_multi(list_state *ls);
// Draws the list without reading keys.
void list_show(list_state *ls);

// The list combined with an input line in `input`: printable keys go to a
// line editor there, showing `prompt` and editing `text` (of `size` bytes).
// The index (indexes) chosen in the list, or -1 (empty) when the line editor
// ended with command, Return or cancel; list_last_key() says which.
int list_select_or_type(list_state *ls, WINDOW *input, const char *prompt, char *text, int size);
std::vector<int> list_select_multi_or_type(list_state *ls, WINDOW *input, const char *prompt, char *text,
                                           int size);

// The key that ended the last list (354 for cancel and for an empty list).
int list_last_key();

void list_set_current(list_state *ls, int index);
int list_current(const list_state *ls);
// One char per item, 0 = not selectable (null: all selectable); copied.  The
// current item moves to the first enabled item at or after it.
void list_set_enabled(list_state *ls, const char *mask);
void list_set_width(list_state *ls, int width);
void list_set_no_truncate(list_state *ls, int on);
void list_set_scroll_bar(list_state *ls, int on);
// "<", ">" and backspace end the list and are returned (the file chooser).
void list_set_exit_keys(list_state *ls, int on);
void list_set_callback(list_state *ls, list_callback cb);
int list_has_callback(const list_state *ls);
// The search text (at most 30 characters) that ";" and ":" search again for.
void list_set_search(list_state *ls, const char *text);
// Marks the items of a -1-terminated index array (out-of-range ones ignored).
void list_mark_indexes(list_state *ls, const int *indexes);
// Asked before the user marks an item (space, a click, mark-all) in multiple
// selection: nonzero lets the mark be made.  A refused item beeps for space
// and a click and stays unmarked under mark-all; unmarking is never asked.
// Null removes the filter.
typedef int (*list_mark_filter)(int index, void *ctx);
void list_set_mark_filter(list_state *ls, list_mark_filter filter, void *ctx);
// How many items are marked: the marks set so far, or, once a multiple
// selection has ended (which clears the marks), how many it ended with.
int list_marked_count(const list_state *ls);

// Scrolls or searches without choosing, for ":", ";", 257, 258, 261, 267,
// 268, 270 and 285; 1 when it did something.
int list_scroll_key(list_state *ls, int key);

// ---- layout, shared with the tests ----------------------------------------

// Where the items go: `rows` rows of items; the first `full` columns hold
// `rows` items and the others one fewer.
struct list_geometry {
    int count = 0;
    int col_width = 0; // the text width given plus 3, cut to the window width
    int columns = 1;
    int rows = 0;
    int full = 0;
};
list_geometry list_layout(int count, int width, int win_width);
// Row and column of item `index`.
void list_cell(const list_geometry &g, int index, int *row, int *col);
// The item at (row, col), or -1 where there is none.
int list_index_at(const list_geometry &g, int row, int col);
// Items in column `col`.
int list_column_items(const list_geometry &g, int col);
// The text drawn for one item in a column of `col_width` (mark, blank, text
// cut unless `no_truncate`, padding).
std::string list_cell_text(const char *item, int col_width, bool marked, bool no_truncate);

// ---- words in single quotes ------------------------------------------------

// `text` (at most 80 characters of it) with a backslash before every "'" and
// "\".  Not a shell quoting: never use it to build a shell line.
std::string quote_word(const char *text);
// Splits words written in single quotes (with the escapes quote_word writes)
// into `out[0..n-1]`, each a new malloc'd string, missing ones null; returns
// the number found.
int split_quoted_words(const char *text, char **out, int n);
