// Drives the pager for the screen tests.  Usage:
//   pager_demo FILE [--stop] [--rows R] [--bar]
// The file is shown in a framed window of R rows (default 10) at row 2;
// the pager runs until a key it does not handle, and row 0 then says
// "ended key K first F hit H".  "q" quits, any other key runs it again.
#include "framework/app_start.h"
#include "framework/keys.h"
#include "framework/pager.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdlib>
#include <string>

void app_cleanup() {}

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    bool stop = false, bar = false;
    int rows = 10;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stop")
            stop = true;
        else if (a == "--bar")
            bar = true;
        else if (a == "--rows" && i + 1 < argc)
            rows = std::atoi(argv[++i]);
    }
    ap_start();
    WINDOW *w = pp_new(rows + 2, 62, 2, 0);
    int slot = pg_open_file(argv[1], w, bar);
    if (slot < 0) {
        mvaddstr(0, 0, "cannot open");
        refresh();
        get_wkey(stdscr);
        pp_free(w);
        ap_end_clear();
        return 1;
    }
    pg_set_stop_at_end(slot, stop);
    mvaddstr(0, 0, "pager demo ready");
    refresh();
    pp_refresh(w);
    for (;;) {
        int key = pg_run(slot, 1);
        mvprintw(0, 0, "ended key %d first %d hit %d", key, pg_first_line(slot), pg_hit_line(slot));
        clrtoeol();
        refresh();
        if (get_wkey(stdscr) == 'q')
            break;
    }
    pg_close(slot);
    pp_free(w);
    ap_end_clear();
    return 0;
}
