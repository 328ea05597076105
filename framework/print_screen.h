// The print-screen hot key: the screen as plain text, appended to the file
// PRINTSCR names, or written to a file the user names in a small pop-up.
#pragma once

#include <cstdio>

// The named file is opened without following a final symbolic link and must
// be a regular file; one that cannot be opened is skipped silently.
void print_screen();

// Opens `path` for the dump (appending, or replacing its contents); null
// when it cannot be opened or is not a regular file.
FILE *print_screen_open(const char *path, bool append);
