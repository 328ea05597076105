// The form engine's default choosers: the file chooser of FILE and DIRECTORY
// fields, the user list of USER fields and the calendar of DATE fields, with
// the pop-up they open beside a field.  Each has the shape of a program's
// chooser (the field text in a 1024-byte buffer, the field's area window).
#pragma once

#include <curses.h>

// FILE and DIRECTORY default: browse from the working directory; the text
// becomes the chosen path.  A path that does not fit the buffer is refused.
int fm_choose_file(char *text, WINDOW *win);
// USER default: mark names in a list; they are appended after a blank.
int fm_choose_users(char *text, WINDOW *win);
// A single name that replaces the text.
int fm_choose_user(char *text, WINDOW *win);
// DATE default: the calendar, starting on the field's date or today.
int fm_choose_date(char *text, WINDOW *win);
// The host's user names, read once, sorted by byte order; the longest
// name's length in *longest.  The array is null-ended and the module's.
char **fm_read_users(int *longest);
// A framed pop-up of 10 rows and width + 5 columns beside the area window
// (below it, or above when it would not fit below), kept on the screen.
// Null, with a beep and a message on the description line, when the screen
// is too small for it.
WINDOW *open_ppview(const char *title, int width, WINDOW *areawin);

// The file chooser mode fm_choose_file uses (2 FILE, 0 DIRECTORY); the
// engine sets it before it calls the chooser.
void fm_set_file_mode(int mode);
