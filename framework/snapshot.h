// Screen snapshots that any pop-up takes before it draws and puts back when
// it closes, and a one-line notice on the bottom line that waits for a key.
#pragma once

#include <curses.h>

// A new full-screen window holding a copy of what the screen shows and its
// cursor position; null without memory (or without a screen).
WINDOW *scr_save();
// Puts a snapshot back on the screen, with the cursor where it was, and frees
// it.  Nothing for null.
void scr_restore(WINDOW *snapshot);

// Shows `text` on the bottom line in standout until a key is pressed, then
// restores the screen.  An empty or null text only beeps.
void flash_message(const char *text);
