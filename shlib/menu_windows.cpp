// The clean-up hook lives here, beside what it frees: the framework's
// shut-down calls it first, on every normal end and every fatal report.
#include "shlib/menu_windows.h"

#include "shlib/fatal_error.h"
#include "shlib/std_windows.h"

#include "framework/app_start.h"
#include "framework/colour.h"

namespace {

WINDOW *title_win = nullptr;

} // namespace

void open_menu_windows() {
    openflist_win();
    title_win = newwin(1, 13, 0, COLS - 13);
    if (!title_win)
        fatal_error(FATAL_WINDOW, "open_menu_windows()");
    set_window_colour(title_win, mode_window);
}

WINDOW *menu_title_window() {
    return title_win;
}

void app_cleanup() {
    close_std_windows();
    if (title_win) {
        delwin(title_win);
        title_win = nullptr;
    }
}
