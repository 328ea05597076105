// The multi-line editor: a text file edited inside a window over a line store
// in an unlinked temporary file, the current line edited by the embedded
// one-line editor, wrapping at a margin, paragraph filling and joining, a
// pattern search and a ring of the last ten deleted lines.
#pragma once

#include "framework/line_editor.h"

#include <curses.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// Where a line's current text lies in the store.  `cont` marks a piece of a
// file line too long for one editor line: it is written back joined to the
// line before it, so reading and writing an untouched file keeps it whole.
struct ed_entry {
    off_t off = 0;
    int len = 0;
    bool cont = false;
};

constexpr int ed_line_max = 255; // characters of one editor line
constexpr int ed_ring_size = 10;

struct ed_state {
    int row = 0;      // cursor row in the window
    int firstrow = 0; // line shown on the window's first row
    int rows = 0, cols = 0;
    int nlines = 0;
    int capacity = 0; // of the line index, grown by 256
    int margin = 0;
    off_t store_end = 0;
    WINDOW *win = nullptr;
    std::string file;
    int store = -1; // the store, open for reading and appending
    bool store_failed = false; // a text the store could not take: nothing is written back
    std::vector<ed_entry> index;
    el_state el;
    char buf[ed_line_max + 1] = {};
    WINDOW *line_win = nullptr; // the current line's row
    int col = 0;
    ed_entry ring[ed_ring_size];
    int ring_count = 0, ring_next = 0;
    int shown_first = -1; // the first line the window shows now (-1: nothing drawn)
    int dirty_from = -1;  // window row from which lines are drawn again (-1: none)
};

// A new editor on `file` in `win`: an empty or missing file gives one empty
// line, and so does one that is not a regular file or that the user may not
// read.  Null when no store can be made or the store cannot take the whole
// text (the editor cannot run then).
ed_state *ed_mopen(const char *file, WINDOW *win);
// Runs the editor until cancel (354) or command (272) and returns that key;
// 354 for a null state.
int ed_edmulti(ed_state *st);
// With `write`, writes every line back to the file, with the user's own
// rights, keeping its mode, owner, group and links (user_file_replace);
// always removes the store and frees the state.  0, or -1 when the
// write-back failed or a text was lost to a full store (the file is then as
// it was).
int ed_mclose(ed_state *st, int write);
// The wrap margin (held between 1 and the screen width); redraw the window.
void ed_setmarg(ed_state *st, int margin);
void ed_mdisplay(ed_state *st);

// For the spelling checker's whole-text check and the tests: the lines as
// the editor shows and edits them (tabs expanded, other control characters
// as "?"), the cursor, and replacing a line's text.
int ed_line_count(const ed_state *st);
std::string ed_line_text(ed_state *st, int n);
void ed_get_cursor(const ed_state *st, int *line, int *col);
void ed_set_cursor(ed_state *st, int line, int col);
int ed_replace_line(ed_state *st, int n, const char *text);
// The width text wraps at: the smaller of the margin and the window width
// minus 1.
int ed_wrap_width(const ed_state *st);

// The editing steps, public for the tests.
// Joins line n with the next: 1 when the joined line was split again at the
// width, 0 when it was not, -1 when there is no next line or the store failed.
int ed_join(ed_state *st, int n);
void ed_foldline(ed_state *st, int n);
void ed_format(ed_state *st);
int is_blank(ed_state *st, int n);
// Where a text longer than `width` is folded: the index the rest starts at,
// or -1 when it cannot be folded (a single word).
int ed_fold_point(const std::string &text, int width);
