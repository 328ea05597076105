// stand-in until framed windows land: the outer window carries the border,
// the inner window is its sub-window one cell inside; callers hold the inner
// window and these functions find the frame through its parent.
#include "framework/windows.h"

#include <cstring>

WINDOW *pp_new(int rows, int cols, int row, int col) {
    if (rows <= 2 || cols <= 2 || row < 0 || col < 0)
        return nullptr;
    WINDOW *outer = newwin(rows, cols, row, col);
    if (!outer)
        return nullptr;
    WINDOW *inner = derwin(outer, rows - 2, cols - 2, 1, 1);
    if (!inner) {
        delwin(outer);
        return nullptr;
    }
    box(outer, 0, 0);
    return inner;
}

int pp_free(WINDOW *win) {
    if (!win)
        return 0;
    WINDOW *outer = wgetparent(win);
    delwin(win);
    if (outer) {
        delwin(outer);
    }
    return 1;
}

int pp_title(WINDOW *win, const char *text, int position) {
    WINDOW *outer = win ? wgetparent(win) : nullptr;
    if (!outer)
        return 0;
    int width = getmaxx(outer);
    mvwhline(outer, 0, 1, ACS_HLINE, width - 2);
    if (!text || !*text)
        return 0;
    int len = static_cast<int>(std::strlen(text));
    if (len > width - 2)
        len = width - 2;
    int col = 1;
    if (position == 2)
        col = (width - len) / 2;
    else if (position == 3)
        col = width - 1 - len;
    else if (position != 1)
        return 1;
    mvwaddnstr(outer, 0, col, text, len);
    return 1;
}

int pp_noutrefresh(WINDOW *win) {
    if (!win)
        return 0;
    WINDOW *outer = wgetparent(win);
    if (!outer)
        return wnoutrefresh(win);
    touchwin(outer);
    return wnoutrefresh(outer);
}

int pp_refresh(WINDOW *win) {
    int r = pp_noutrefresh(win);
    doupdate();
    return r;
}
