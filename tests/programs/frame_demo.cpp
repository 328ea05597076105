// Draws one framed window for the screen tests.  Usage:
//   frame_demo ROWS COLS ROW COL
// The inner window is filled edge to edge with letters, so a border cell the
// inner text overwrote shows as a letter; the first inner row says "frame
// ready".  "s" draws a scroll bar for a list of 100 lines at line 49, "t"
// puts titles on both border lines, "e" erases the frame and redraws it,
// "q" quits.
#include "framework/app_start.h"
#include "framework/keys.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdlib>
#include <string>

void app_cleanup() {}

namespace {

void fill(WINDOW *w, const char *first) {
    int h = getmaxy(w), wd = getmaxx(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < wd; ++x)
            mvwaddch(w, y, x, static_cast<chtype>('a' + (y + x) % 26));
    mvwaddstr(w, 0, 0, first);
    wmove(w, 0, 0);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5)
        return 2;
    int rows = std::atoi(argv[1]), cols = std::atoi(argv[2]);
    int row = std::atoi(argv[3]), col = std::atoi(argv[4]);
    ap_start();
    WINDOW *w = pp_new(rows, cols, row, col);
    if (!w) {
        ap_end_clear();
        return 3;
    }
    fill(w, "frame ready");
    pp_refresh(w);
    for (int key; (key = get_wkey(w)) != 'q';) {
        if (key == 's') {
            pp_scroll_bar(w, 100, 49);
            mvwaddstr(w, 0, 0, "scroll bar ");
        } else if (key == 't') {
            pp_title(w, "Top", pp_right);
            pp_bottom_title(w, "Bottom", pp_right);
            mvwaddstr(w, 0, 0, "titles     ");
        } else if (key == 'e') {
            pp_erase(w);
            pp_redraw_border(w);
            fill(w, "redrawn    ");
        }
        wmove(w, 0, 0);
        pp_refresh(w);
    }
    pp_free(w);
    ap_end_clear();
    return 0;
}
