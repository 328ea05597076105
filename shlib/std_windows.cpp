// The standard windows and their helpers.  A window that cannot be made
// ends the program naming that window's opener, so a screen too small for
// the set is reported rather than drawn wrongly.
#include "shlib/std_windows.h"

#include "shlib/fatal_error.h"

#include "framework/colour.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <algorithm>
#include <cstring>
#include <string>

std_windows std_win;

namespace {

// Each slot owns the screen copy it holds and is null when empty.
WINDOW *overlays[2] = {nullptr, nullptr};
// Made by the first close_form_win that finds rows below the form, then reused until
// close_std_windows frees it.
WINDOW *lower_lines = nullptr;

// The inner window that comes back must go to pp_free and not to delwin, which is why framed and
// plain windows have separate free helpers.
WINDOW *framed(int rows, int cols, int row, int col, int cls, const char *routine) {
    WINDOW *w = pp_new(rows, cols, row, col);
    if (!w)
        fatal_error(FATAL_WINDOW, routine);
    set_window_colour(w, cls);
    return w;
}

WINDOW *plain(int rows, int cols, int row, int col, int cls, const char *routine) {
    // newwin takes a zero height or width to mean the rest of the screen, so sizes worked out from
    // a small terminal are stopped here: with LINES at 5 the screen window's LINES - 5 is 0, and
    // that must be fatal.
    WINDOW *w = rows > 0 && cols > 0 ? newwin(rows, cols, row, col) : nullptr;
    if (!w)
        fatal_error(FATAL_WINDOW, routine);
    set_window_colour(w, cls);
    return w;
}

// The pointer is taken by reference and nulled, so a second close frees nothing twice.
void free_framed(WINDOW *&w) {
    if (w)
        pp_free(w);
    w = nullptr;
}

void free_plain(WINDOW *&w) {
    if (w)
        delwin(w);
    w = nullptr;
}

} // namespace

void openflist_win() {
    // Nine items of width 78 give 11 rows by 80 columns, placed at row 6, column 0 on a 24 by 80
    // screen.
    popup_place p = popup_geometry(9, 78, 50);
    std_win.flist = framed(p.height, p.width, p.row, p.col, point_window, "openflist_win()");
    std_win.form = framed(17, 80, 5, 0, form_window, "openform_win()");
    std_win.keyhelp = plain(1, COLS - 4, LINES - 1, 2, desc_window, "openkeyhlp_win()");
    std_win.error = plain(1, COLS - 1, LINES - 1, 0, error_window, "openerror_win()");
    std_win.scan = framed(17, 80, 5, 0, scan_window, "openscan_win()");
    std_win.prompt1 = plain(1, COLS - 2, 1, 0, prompt_window, "openprompt1_win()");
    std_win.prompt2 = plain(1, COLS, 2, 0, prompt_window, "openprompt2_win()");
    std_win.screen = plain(LINES - 5, COLS, 5, 0, context_window, "openscreen_win()");
    // Only curses' virtual screen is updated here; the terminal sees it with the next wrefresh or
    // doupdate.
    wnoutrefresh(std_win.screen);
    std_win.confirm = framed(8, 32, LINES - 9, COLS - 32, form_window, "openconfirm_win()");
    std_win.small_form = framed(8, 20, LINES - 14, COLS - 50, form_window, "openform_win()");
}

void close_std_windows() {
    free_framed(std_win.flist);
    free_framed(std_win.form);
    free_plain(std_win.keyhelp);
    free_plain(std_win.error);
    free_framed(std_win.scan);
    free_plain(std_win.prompt1);
    free_plain(std_win.prompt2);
    free_plain(std_win.screen);
    free_framed(std_win.confirm);
    free_framed(std_win.small_form);
    free_plain(lower_lines);
    for (WINDOW *&o : overlays)
        free_plain(o);
}

popup_place popup_geometry(int items, int widest, int place) {
    popup_place p;
    // Beyond ten items the height stays at 12, ten rows inside the frame; three items would need 5
    // rows and get the minimum of 6.
    p.height = std::max(items <= 10 ? items + 2 : 12, 6);
    p.width = std::max(widest < 79 ? widest + 2 : 80, 15);
    if (place == 50) {
        p.col = COLS / 2 - p.width / 2;
        p.row = (LINES - p.height - 4) / 2 + 2;
    } else {
        p.col = COLS - p.width;
        // The bottom row stays free for the error and key-help lines: 12 rows on a 24-row screen
        // start at row 11 and end at row 22.
        p.row = LINES - p.height - 1;
    }
    return p;
}

// The window is not recorded in std_win, so close_std_windows does not free it; the caller must.
WINDOW *open_choice_win(const char *title, int items, int widest, int place) {
    popup_place p = popup_geometry(items, widest, place);
    WINDOW *w = framed(p.height, p.width, p.row, p.col, point_window, "open_choice_win()");
    pp_redraw_border(w);
    if (title)
        pp_title(w, title, pp_centre);
    pp_refresh(w);
    return w;
}

void put_message(WINDOW *win, const char *text) {
    waddstr(win, text ? text : "");
    wrefresh(win);
}

void clear_win(WINDOW *win) {
    pp_erase(win);
    pp_touch(win);
    pp_refresh(win);
}

void show_error(const char *text) {
    WINDOW *w = std_win.error;
    if (!w)
        return;
    werase(w);
    std::string line = text ? text : "";
    // resize cuts long text as well as padding short text, so the highlight has the same length
    // for every message.
    line.resize(static_cast<std::size_t>(std::max(COLS - 1, 0)), ' ');
    wattron(w, highlight_attr());
    // The line fills the window: its last cell is written without moving
    // the cursor past the window's end.
    mvwaddnstr(w, 0, 0, line.c_str(), getmaxx(w));
    wattroff(w, highlight_attr());
    wrefresh(w);
}

void open_overlay(int slot) {
    if (slot < 0 || slot > 1)
        return;
    // A copy still in the slot is dropped first, or it would leak when the slot is reused.
    free_plain(overlays[slot]);
    overlays[slot] = scr_save();
}

void close_overlay(int slot) {
    if (slot < 0 || slot > 1)
        return;
    scr_restore(overlays[slot]);
    overlays[slot] = nullptr;
}

void close_form_win() {
    if (std_win.form) {
        pp_erase(std_win.form);
        pp_touch(std_win.form);
        pp_refresh(std_win.form);
    }
    // The rows below the form window, where task forms leave their hints.
    if (!lower_lines && LINES > 22)
        lower_lines = newwin(LINES - 22, COLS, 22, 0);
    if (lower_lines) {
        // Every row is marked as changed, so the blanks are sent even where another window has
        // drawn since this one was last blank.
        touchwin(lower_lines);
        werase(lower_lines);
        wrefresh(lower_lines);
    }
}
