// List fields: a DEFINE field whose value is a list of lines, shown in a
// pager or edited line by line in a window at the place of the field's list
// window.
#pragma once

#include <curses.h>

struct fm_form;
struct plist;

// Called from the list editor by the choices key (or "?" and Return) with
// the list, to which it may add lines (from a chooser, say).  256 or 354:
// nothing happened; -1 ends the editing; any other key: the list changed.
using list_edit_callback = int (*)(plist *list);

// vfield_edit with no line limit of its own.
int vfield(fm_form *form, int field, plist *list, int edit, list_edit_callback callback, WINDOW *list_window);
// Shows (edit 0) or edits the string list of a field in a window over the
// field's list window; an edit that changed the list marks the field
// changed.  The key that ended it (the pager's end is Return), or -1 when no
// window could be made.
int vfield_edit(fm_form *form, int field, plist *list, int edit, list_edit_callback callback,
                WINDOW *list_window, int max_line);
// Edits the string list line by line in `win`; an empty line at the end is
// the place for a new one.  *changed (when given) says whether the list
// changed.  The key that ended the editing, or -1.
int list_edit(WINDOW *win, plist *list, list_edit_callback callback, int *changed, int max_line);
// Draws the rows from `first` on, one per line, blanks the rest of `win` and
// puts it on the forms area.
void list_draw(WINDOW *win, plist *list, int first);
