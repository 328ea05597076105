// The status text on the framework's information line (the current
// directory when nothing else is set), the screen kept across a child
// program, and the change-directory dialog of key slot 6.
#pragma once

#include <curses.h>

// The status text: formatted (cut to 1023 characters), or cleared by null.
void set_status_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The words of `argv`, each followed by a blank, as many whole words as fit
// in 1023 characters; null clears the text.
void set_status_argv(const char *const *argv);
// The status text now, or null when none is set.
const char *status_text();
// Shows the status text (or the current directory) on the information line
// and refreshes the forms area.
void show_status_line();

// Before a child program: a copy of the screen, the forms area and error
// line cleared with flag 1, the terminal in shell mode.
WINDOW *screen_suspend(int flags);
// After it: screen mode, the copy put back (and freed), the status line.
void screen_resume(WINDOW *copy);

// The current directory as last read (read on first use).
const char *cwd_text();
// Sets it from `text` (at most PATH_MAX characters), or from getcwd for null
// (empty when that fails).
void set_cwd_text(const char *text);
// Asks for a directory on the top prompt line and changes to it; a failure
// shows why until a key is pressed.  Always 1.
int cwd_dialog();
