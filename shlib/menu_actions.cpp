#include "shlib/menu_actions.h"

#include "shlib/press_return.h"
#include "shlib/std_windows.h"

#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include <curses.h>

#include <cstdio>
#include <cstdlib>

int menu_leave(int) {
    return MR_LEAVE_ALL;
}

int menu_back(int) {
    return MR_BACK;
}

int menu_stay(int) {
    return MR_STAY;
}

int menu_not_available(int) {
    WINDOW *area = std_win.screen;
    if (area) {
        mvwaddstr(area, 4, 10, " Sorry...  Menu option is not yet available");
        wrefresh(area);
    }
    press_return(prompt_text(0));
    if (area) {
        werase(area);
        wrefresh(area);
    }
    return MR_STAY;
}

int exit_to_main() {
    // No shut-down: the main menu is waiting to take the terminal back as
    // this program leaves it.  Output already written still goes out.
    std::fflush(stdout);
    std::exit(EXIT_TO_MAIN);
}
