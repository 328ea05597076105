// A program with a menu bar, a mode window and the information line, for the
// menu engine's screen tests.
//
//   menu_demo MENUFILE LOG
//
// Action k returns k for k up to 9; 10 to 12 return 3; 13 preselects the third
// item and returns 1.  Every call is logged to LOG as "act K ARG depth D path
// P" (ARG: enter, leave, key N or -), and the end as "run R".  The state's
// flags come from MENU_DEMO_FLAGS, the clock's tick from MENU_DEMO_TICK.
#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/help.h"
#include "framework/info_line.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"

namespace {

std::FILE *log_file = nullptr;
menu_state *state = nullptr;

int act(int k, int arg) {
    std::string a = arg == MA_ENTER   ? "enter"
                    : arg == MA_LEAVE ? "leave"
                    : arg > 0         ? "key " + std::to_string(arg)
                                      : "-";
    std::fprintf(log_file, "act %d %s depth %d path %d\n", k, a.c_str(), hp_depth(),
                 state ? state->key_pos : -1);
    std::fflush(log_file);
    if (arg == MA_LEAVE || arg > 0)
        return 0;
    if (k <= 9)
        return k;
    if (k <= 12)
        return 3;
    menu_preselect(state, 2);
    return 1;
}

template <int K> int action(int arg) {
    return act(K, arg);
}

} // namespace

menu_action handler_table[] = {action<0>,  action<1>,  action<2>,  action<3>,  action<4>,
                               action<5>,  action<6>,  action<7>,  action<8>,  action<9>,
                               action<10>, action<11>, action<12>, action<13>, nullptr};

void app_cleanup() {}

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: menu_demo MENUFILE LOG\n");
        return 2;
    }
    log_file = std::fopen(argv[2], "a");
    std::FILE *menu = std::fopen(argv[1], "rb");
    if (!log_file || !menu) {
        std::perror("menu_demo");
        return 2;
    }
    if (!ap_start()) {
        ap_end(1);
        return 3;
    }
    WINDOW *mode = newwin(1, 13, 0, COLS - 13);
    WINDOW *line = newwin(1, COLS, 1, 0);
    WINDOW *desc = newwin(1, COLS, 2, 0);
    state = menu_load(menu, line, desc);
    if (!state) {
        ap_end(1);
        std::fprintf(stderr, "menu_demo: menu file refused, status %d\n", menu_load_status);
        return 4;
    }
    if (const char *f = std::getenv("MENU_DEMO_FLAGS"))
        state->flags |= std::atoi(f);
    menu_set_mode_window(state, mode, "QuenDrix");
    info_set_title("Menu demo", 0);
    info_refresh();
    const char *tick = std::getenv("MENU_DEMO_TICK"); // seconds between ticks, for the idle test
    alarm_start(info_refresh, tick ? std::atoi(tick) : 60);
    int r = menu_run(state);
    std::fprintf(log_file, "run %d\n", r);
    std::fclose(log_file);
    ap_end(1);
    menu_free(state);
    return 0;
}
