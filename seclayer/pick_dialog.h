// The pick dialog under every chooser of the security programs: a selection
// list of rows in a window at the bottom right, for one choice or several,
// in which some rows may be shown but not picked.
#pragma once

#include <curses.h>

#include <vector>

struct list_state;

struct pick_dialog {
    list_state *list = nullptr;
    WINDOW *win = nullptr;
};

// Opens the dialog over the null-terminated `rows`; `pickable` holds one
// char per row, 0 for a row that cannot be picked (null: all can).  0 when
// it is up; otherwise 354 after the reason was shown until a key is pressed:
// `empty` (or the standard text and the title) when no row can be picked.
int ppname_open(pick_dialog *dialog, char **rows, const char *pickable, const char *title, const char *empty);
// Takes the dialog down; returns the key that ended its selection.
int ppname_close(pick_dialog *dialog);

// One choice: *index is the row chosen, or -1; returns the ending key.
int ppname_one(char **rows, const char *pickable, const char *title, const char *empty, int *index);
// Several: rows of the -1-terminated `preselected` (when given) start marked;
// *chosen gets the marked rows followed by -1, or stays empty on cancel.
int ppname_many(char **rows, const char *pickable, const int *preselected, const char *title,
                const char *empty, std::vector<int> *chosen);
