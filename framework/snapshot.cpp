// Screen snapshots (stand-in until command lands): a copy of curses' own
// picture of the terminal, put back with a full redraw of that copy.
#include "framework/snapshot.h"

WINDOW *scr_save() {
    if (!curscr)
        return nullptr;
    return dupwin(curscr);
}

void scr_restore(WINDOW *snap) {
    if (!snap)
        return;
    touchwin(snap);
    wnoutrefresh(snap);
    doupdate();
    delwin(snap);
}
