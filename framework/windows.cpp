// Framed windows over curses sub-windows.  The inner window is a derived
// window sharing the outer one's cells, so a refresh of the outer window shows
// both; pp_free deletes the inner window first because curses refuses to
// delete a window that still has sub-windows.
#include "framework/windows.h"

#include "framework/form_engine.h"
#include "framework/soft_labels.h"

#include <cstring>

namespace {

// Null for a window without a parent; the functions below use that to tell a plain window from a
// framed one.
WINDOW *outer_of(WINDOW *win) {
    return wgetparent(win);
}

// Saves and puts back a window's cursor around border drawing.
struct cursor_keeper {
    // Held as a local, so the cursor goes back on every return path. Border drawing moves the
    // cursor cell by cell, and the position saved here is that of the window drawn on, usually the
    // outer one.
    WINDOW *w;
    int y, x;
    explicit cursor_keeper(WINDOW *win) : w(win) { getyx(w, y, x); }
    ~cursor_keeper() { wmove(w, y, x); }
};

// A position outside the window makes wmove fail, and the cell is then skipped instead of being
// written at the old cursor.
void put(WINDOW *w, int y, int x, chtype ch) {
    if (wmove(w, y, x) == OK)
        waddch(w, ch);
}

// The top or bottom border line from the left corner up to the right one.
void border_line(WINDOW *outer, bool top) {
    int h = getmaxy(outer), w = getmaxx(outer);
    int y = top ? 0 : h - 1;
    put(outer, y, 0, top ? ACS_ULCORNER : ACS_LLCORNER);
    // Stops at w - 2, so the right corner keeps whatever it holds. title_on relies on this to
    // redraw a line without drawing the corner again.
    for (int x = 1; x < w - 1; ++x)
        put(outer, y, x, ACS_HLINE);
}

void draw_border(WINDOW *outer) {
    int h = getmaxy(outer), w = getmaxx(outer);
    border_line(outer, true);
    put(outer, 0, w - 1, ACS_URCORNER);
    for (int y = 1; y < h - 1; ++y) {
        put(outer, y, 0, ACS_VLINE);
        put(outer, y, w - 1, ACS_VLINE);
    }
    border_line(outer, false);
    // With scrolling off, curses reports an error for the last cell because the cursor cannot
    // advance, although the character is placed. put ignores that result.
    put(outer, h - 1, w - 1, ACS_LRCORNER);
}

int title_on(WINDOW *win, const char *text, int pos, bool top) {
    if (!win)
        return 0;
    if (!text || !*text)
        return 0;
    WINDOW *outer = outer_of(win);
    WINDOW *w = outer ? outer : win;
    cursor_keeper keep(w);
    int width = getmaxx(w);
    int y = top ? 0 : getmaxy(w) - 1;
    // Redrawing the line first wipes an earlier, longer title. A plain window has no border line,
    // so there the text just goes over what is present.
    if (outer)
        border_line(outer, top);
    if (pos < pp_left || pos > pp_right)
        return 1;
    int len = static_cast<int>(std::strlen(text));
    int col = pp_title_column(width, len, pos);
    // The text never runs over the right corner.
    int room = (outer ? width - 1 : width) - col;
    // Example: an outer width of 20 and a centred text of 30 give column 1 and room 18, so columns
    // 1 to 18 are written and the corner at 19 stays.
    if (room > 0)
        mvwaddnstr(w, y, col, text, len < room ? len : room);
    return 1;
}

// Moves row `from` of the inner window onto row `to`, cell by cell.
void copy_row(WINDOW *win, int from, int to) {
    // Each cell travels as a cchar_t, so its attributes and wide characters go with it. The reads
    // and writes move the cursor, which the caller has to put back.
    int w = getmaxx(win);
    for (int x = 0; x < w; ++x) {
        cchar_t c;
        if (mvwin_wch(win, from, x, &c) == OK && wmove(win, to, x) == OK)
            wadd_wch(win, &c);
    }
}

void blank_row(WINDOW *win, int y) {
    int w = getmaxx(win);
    for (int x = 0; x < w; ++x)
        if (wmove(win, y, x) == OK)
            waddch(win, ' ');
}

} // namespace

int pp_title_column(int width, int len, int pos) {
    switch (pos) {
    case pp_centre: {
        // Example: width 20 and length 5 give 14 / 2 + 1 = 8. A text too long for the border
        // starts at column 1, just after the left corner.
        int w = width - len - 1;
        return w < 0 ? 1 : w / 2 + 1;
    }
    case pp_right: {
        // Leaves the text touching the right corner: width 20 and length 5 give column 14, so the
        // text fills 14 to 18. Never less than 1, which keeps the left corner.
        int c = width - len - 1;
        return c < 1 ? 1 : c;
    }
    default:
        return 1;
    }
}

int pp_thumb_row(int height, int total, int pos) {
    if (pos <= 0)
        return 1;
    if (pos >= total - 1)
        return height - 2;
    // Rows 1 and height - 2 hold the arrows and are kept for the first and last line; positions
    // between are scaled over the rows between. Example: height 20, total 101, pos 50 gives 50
    // percent of 16, plus 2, so row 10. The tests above let only totals of 3 or more get here, so
    // the divisor is not zero.
    return (pos * 100 / (total - 1)) * (height - 4) / 100 + 2;
}

int pp_thumb_row_page(int height, int rows, int total, int first) {
    if (first <= 0)
        return 1;
    if (first + rows >= total)
        return height - 2;
    // Scales the page's middle line instead of its first. Example: height 20, rows 18, total 100,
    // first 41 gives 50 * 100 / 99 = 50 percent of 16, plus 2, so row 10.
    return ((first + rows / 2) * 100 / (total - 1)) * (height - 4) / 100 + 2;
}

WINDOW *pp_new(int rows, int cols, int row, int col) {
    // With 2 rows or columns the inner size would be 0, which curses reads as "up to the edge",
    // not as empty.
    if (rows <= 2 || cols <= 2 || row < 0 || col < 0)
        return nullptr;
    WINDOW *outer = newwin(rows, cols, row, col);
    if (!outer)
        return nullptr;
    WINDOW *inner = derwin(outer, rows - 2, cols - 2, 1, 1);
    // Whatever was made is deleted again, inner window first, so a null result leaves no window
    // behind.
    if (!inner || ACS_ULCORNER == 0) {
        if (inner)
            delwin(inner);
        delwin(outer);
        return nullptr;
    }
    draw_border(outer);
    return inner;
}

WINDOW *pp_open_for_form(const fm_form *form, int row, int col) {
    int rows = 0, width = 0;
    fm_layout_size(form, &rows, &width);
    return pp_new(rows + 2, width + 2, row, col);
}

WINDOW *pp_open_centred_for_form(const fm_form *form, const char *title, int pos) {
    int rows = 0, width = 0;
    fm_layout_size(form, &rows, &width);
    rows += 2;
    width += 2;
    // A form at least two rows or columns larger than the screen gives a negative position, which
    // pp_new turns down: 24 lines and 26 rows give -1.
    WINDOW *win = pp_new(rows, width, (LINES - rows) / 2, (COLS - width) / 2);
    if (win && title)
        pp_title(win, title, pos);
    return win;
}

int pp_free(WINDOW *win) {
    if (!win)
        return ERR;
    // The parent is looked up before delwin, because the inner window can't be asked once it is
    // deleted.
    WINDOW *outer = outer_of(win);
    int r = delwin(win);
    if (outer && r == OK)
        r = delwin(outer);
    return r;
}

int pp_title(WINDOW *win, const char *text, int pos) {
    return title_on(win, text, pos, true);
}

int pp_bottom_title(WINDOW *win, const char *text, int pos) {
    return title_on(win, text, pos, false);
}

int pp_redraw_border(WINDOW *win) {
    WINDOW *outer = win ? outer_of(win) : nullptr;
    if (!outer)
        return 0;
    cursor_keeper keep(outer);
    draw_border(outer);
    return 1;
}

int pp_insert_line(WINDOW *win) {
    if (!win)
        return ERR;
    if (!outer_of(win))
        return winsertln(win);
    int y, x;
    getyx(win, y, x);
    // Works from the bottom up so that each row is copied before it is overwritten. With the
    // cursor on row 2 of 5, row 3 goes to 4, then 2 to 3, then row 2 is blanked; the old last row
    // is lost.
    for (int r = getmaxy(win) - 1; r > y; --r)
        copy_row(win, r - 1, r);
    blank_row(win, y);
    wmove(win, y, x);
    return OK;
}

int pp_delete_line(WINDOW *win) {
    if (!win)
        return ERR;
    if (!outer_of(win))
        return wdeleteln(win);
    int y, x;
    getyx(win, y, x);
    int h = getmaxy(win);
    // Works from the top down, the opposite of inserting, for the same reason; the freed last row
    // is blanked afterwards.
    for (int r = y; r < h - 1; ++r)
        copy_row(win, r + 1, r);
    blank_row(win, h - 1);
    wmove(win, y, x);
    return OK;
}

int pp_noutrefresh(WINDOW *win) {
    if (!win)
        return ERR;
    WINDOW *outer = outer_of(win);
    if (!outer)
        return wnoutrefresh(win);
    // Marks the inner window's changed cells as changed in the outer window too; without it the
    // refresh of the outer window could pass them over.
    wsyncup(win);
    wnoutrefresh(outer);
    // Again for the inner window, so the cursor ends where the caller left it.
    return wnoutrefresh(win);
}

int pp_refresh(WINDOW *win) {
    // This only stages the windows; doupdate below sends the result to the terminal. The value
    // returned is that of the staging, so a null window gives ERR although the update still runs.
    int r = pp_noutrefresh(win);
    fkey_refresh();
    doupdate();
    return r;
}

int pp_touch(WINDOW *win) {
    if (!win)
        return ERR;
    WINDOW *outer = outer_of(win);
    if (outer) {
        wsyncup(win);
        touchwin(win);
    }
    return touchwin(outer ? outer : win);
}

int pp_erase(WINDOW *win) {
    if (!win)
        return ERR;
    WINDOW *outer = outer_of(win);
    return werase(outer ? outer : win);
}

int pp_overwrite(WINDOW *win, WINDOW *other) {
    if (!win || !other)
        return ERR;
    WINDOW *outer = outer_of(win);
    return overwrite(outer ? outer : win, other);
}

namespace {

int scroll_bar(WINDOW *win, int total, bool page, int arg) {
    WINDOW *outer = win ? outer_of(win) : nullptr;
    if (!outer)
        return 0;
    // A list that fits counts as success with nothing drawn. A bar drawn earlier is not taken off
    // here; that is pp_remove_scroll_bar's work.
    if (getmaxy(win) >= total)
        return 1;
    if (ACS_UARROW == 0 || ACS_DARROW == 0)
        return 0;
    cursor_keeper keep(outer);
    int h = getmaxy(outer), x = getmaxx(outer) - 1;
    // Wipes the thumb's former position before the arrows and the new thumb are drawn.
    for (int y = 1; y <= h - 2; ++y)
        put(outer, y, x, ACS_VLINE);
    put(outer, 1, x, ACS_UARROW);
    put(outer, h - 2, x, ACS_DARROW);
    // The thumb goes on last, so at the first or last line it covers the arrow in that row.
    int thumb = page ? pp_thumb_row_page(h, getmaxy(win), total, arg) : pp_thumb_row(h, total, arg);
    put(outer, thumb, x, ACS_CKBOARD);
    return 1;
}

} // namespace

int pp_remove_scroll_bar(WINDOW *win) {
    WINDOW *outer = win ? outer_of(win) : nullptr;
    if (!outer)
        return 0;
    cursor_keeper keep(outer);
    int h = getmaxy(outer), x = getmaxx(outer) - 1;
    for (int y = 1; y <= h - 2; ++y)
        put(outer, y, x, ACS_VLINE);
    return 1;
}

int pp_scroll_bar(WINDOW *win, int total, int pos) {
    return scroll_bar(win, total, false, pos);
}

int pp_scroll_bar_page(WINDOW *win, int total, int first) {
    return scroll_bar(win, total, true, first);
}
