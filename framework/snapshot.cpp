// Screen snapshots and the bottom-line notice.  A snapshot copies curses'
// idea of the terminal (curscr), so it holds whatever pop-ups were on the
// screen too; putting it back only sends the cells that differ.

#include "framework/snapshot.h"

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/keys.h"

WINDOW *scr_save() {
    if (!curscr)
        return nullptr;
    WINDOW *w = newwin(LINES, COLS, 0, 0);
    if (!w)
        return nullptr;
    // curses marks a new full-screen window for clearing; putting the
    // snapshot back must send only the cells that changed, not a new screen.
    clearok(w, FALSE);
    copywin(curscr, w, 0, 0, 0, 0, LINES - 1, COLS - 1, FALSE);
    int y, x;
    getyx(curscr, y, x);
    wmove(w, y, x);
    return w;
}

void scr_restore(WINDOW *snapshot) {
    if (!snapshot)
        return;
    touchwin(snapshot);
    wnoutrefresh(snapshot);
    doupdate();
    delwin(snapshot);
}

void flash_message(const char *text) {
    if (!text || !*text) {
        beep();
        return;
    }
    int alarm_was = alarm_stop();
    WINDOW *snap = scr_save();
    WINDOW *line = newwin(1, COLS, LINES - 1, 0);
    if (line) {
        wattron(line, highlight_attr());
        mvwaddnstr(line, 0, 0, text, COLS - 1);
        wattroff(line, highlight_attr());
        wrefresh(line);
        get_key_raw();
        delwin(line);
    }
    scr_restore(snap);
    alarm_restart(alarm_was);
}
