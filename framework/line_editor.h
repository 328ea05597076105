// The one-line editor every input line of the suite runs: a caller-owned
// buffer edited in a one-row window after an optional prompt, with insert
// and overwrite (the mode carries over to the next editor and shows in a
// small indicator), word moves and deletes, undo to the starting text,
// clear-first, horizontal scrolling, and hooks for filters and extra keys.
#pragma once

#include <curses.h>

#include <string>

struct el_state;

// Returns nonzero to accept the character.
using el_filter_fn = int (*)(el_state *state, int ch);
// Returns 1 when it handled the key.
using el_key_fn = int (*)(el_state *state, int key);
// Returns 1 when the key ends the editing.
using el_term_fn = int (*)(el_state *state, int key);
using el_redraw_fn = void (*)(el_state *state);

struct el_state {
    WINDOW *win = nullptr;      // the one-row window edited in
    WINDOW *ind_save = nullptr; // what lay under the insert indicator
    WINDOW *key_win = nullptr;  // the window keys are read for (null: none)
    char *buf = nullptr;        // the caller's buffer
    std::string initial;        // the text the editor started with (undo)
    std::string prompt;
    int size = 0;     // the buffer's size, its end of string included
    int firstpos = 0; // the prompt's length: the column the text starts in
    int cur = 0;      // the cursor's column counted from firstpos
    int endpos = 0;   // characters from offset to the end of the text
    int offset = 0;   // index of the first character shown
    int winlen = 0;   // window width minus firstpos
    int overwrite = 0;
    int embedded = 0;
    int modified = 0;
    int scroll = 0; // 0 none, 1 horizontal scrolling, above 1 a wrap margin
    int clear_first = 1;
    el_redraw_fn redraw = nullptr;
    el_filter_fn filter = nullptr;
    el_key_fn extra = nullptr;
    el_term_fn term = nullptr; // null: the default terminating keys
};

// The default terminating keys, 0-terminated.
extern const int el_default_keys[];
// 1 when `key` is in the 0-terminated list.
int el_in_keys(const int *list, int key);

el_state *el_new(WINDOW *win, char *buf, int size, const char *init, const char *prompt, int cursor,
                 int scroll);
void el_init(el_state *st, WINDOW *win, char *buf, int size, const char *init, const char *prompt, int cursor,
             int scroll);
// Runs the editor; returns the key that ended it (354 for a null state; 0
// when a typed character reached the wrap margin).
int el_run(el_state *st);
void el_release(el_state *st);
void el_free(el_state *st);

void el_set_embedded(el_state *st, int on);
void el_set_filter(el_state *st, el_filter_fn fn);
void el_set_term_test(el_state *st, el_term_fn fn);
void el_set_extra_keys(el_state *st, el_key_fn fn);
void el_set_redraw(el_state *st, el_redraw_fn fn);
int el_set_clear_first(el_state *st, int on); // returns the old value
int el_set_scroll(el_state *st, int scroll);  // returns the old value
int el_set_cursor(el_state *st, int index);   // returns the index it set
void el_set_text(el_state *st, const char *text);

int el_cursor(const el_state *st); // offset + cur
int el_offset(const el_state *st);
int el_modified(const el_state *st);
void el_reset_modified(el_state *st);
int el_overwrite_mode(); // the process-wide mode the next editor starts in

// For the multi-line editor: where the line breaks at the margin.
int el_wrap_point(el_state *st);
// Set while the multi-line editor runs: the user key slots stay as they are.
void el_set_multiline(int on);
