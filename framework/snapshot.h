// Screen snapshots (stand-in until command lands: scr_save and scr_restore
// only).  A pop-up saves the whole screen and puts it back afterwards.
#pragma once

#include <curses.h>

// A new full-screen window holding a copy of the screen and the cursor
// position; null without memory.
WINDOW *scr_save();
// Puts a snapshot back on the screen and frees it; nothing for null.
void scr_restore(WINDOW *snap);
