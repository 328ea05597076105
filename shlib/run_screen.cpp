/*
 * Keeps curses' picture and the real terminal in step around a command run. The erasing and cursor
 * helpers only mark windows, so nothing shows until a doupdate. The banner bypasses curses, so it
 * takes a whole repaint to wipe it.
 */
#include "shlib/run_screen.h"

#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"
#include "shlib/terminal_clear.h"

#include <curses.h>

#include <cstdio>

namespace {

void erase_line(WINDOW *win) {
    if (win) {
        werase(win);
        wnoutrefresh(win);
    }
}

// The screen area's cursor placed and marked for the next update.
void place_cursor(int row) {
    if (WINDOW *w = std_win.screen) {
        wmove(w, row, 0);
        wnoutrefresh(w);
    }
}

} // namespace

void clear_prompt_lines() {
    erase_line(std_win.prompt1);
    erase_line(std_win.prompt2);
}

void screen_cursor_to(int row) {
    place_cursor(row);
    doupdate();
}

void refresh_whole_screen() {
    // Without this, doupdate would skip cells that curses believes unchanged although a command
    // wrote over them.
    clearok(curscr, TRUE);
    doupdate();
}

void full_redraw() {
    place_cursor(0);
    refresh_whole_screen();
    redraw_status_line();
}

void show_full_screen_banner(const char *command_line) {
    clear_terminal();
    std::printf("\n\r\n\r%s\n\r  %s\n\r\n\r", get_syslibstr(14), command_line ? command_line : "");
    // Flushed now, or the command's own output could overtake the banner.
    std::fflush(stdout);
}

void show_prompt2_heading(const char *text) {
    if (WINDOW *w = std_win.prompt2) {
        werase(w);
        mvwprintw(w, 0, 0, "\t\t%s", text ? text : "");
        wrefresh(w);
    }
}
