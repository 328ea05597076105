// The print-screen hot key: the screen as plain text, appended to the file
// PRINTSCR names, or written to a file the user names in a small pop-up.
#pragma once

#include "framework/user_file.h"

#include <curses.h>

// The named file is one the user may write, a regular file reached without
// following a final symbolic link; one that cannot be opened is skipped
// silently, a dump that cannot be written whole gives a beep and leaves the
// file as it was.
void print_screen();

// Writes the dump of `snap` to `path`: appended to it, or in place of its
// content.
user_write print_screen_write(WINDOW *snap, const char *path, bool append);
