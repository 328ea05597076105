/*
 * Shows a highlighted prompt on the bottom screen line and waits for a key, in a window created on
 * first use and kept for later calls.
 */
#include "shlib/press_return.h"

#include "framework/colour.h"
#include "framework/keys.h"

#include <curses.h>

namespace {

WINDOW *bottom_line = nullptr;

} // namespace

void press_return(const char *text) {
    if (!bottom_line)
        bottom_line = newwin(1, COLS, LINES - 1, 0);
    // Without a window the call returns at once and waits for no key.
    if (!bottom_line)
        return;
    werase(bottom_line);
    wattron(bottom_line, highlight_attr());
    waddnstr(bottom_line, text ? text : "", COLS - 1);
    wattroff(bottom_line, highlight_attr());
    wrefresh(bottom_line);
    while (get_wkey(bottom_line) == FK_MOUSE_MOVED) {
    }
    werase(bottom_line);
    wrefresh(bottom_line);
}
