// A small program for the help screen tests: it attaches the help file
// DEMO_HELP with default topic 2.  Without DEMO_MENU it draws a marker screen
// and lets the test push (digits 1-9) and pop (o) help topics; F1 is the help
// key and q ends.  With DEMO_MENU (a compiled menu file) it runs that menu
// instead: action 0 leaves, action 1 stays.  When hp_open refuses the file,
// the reason is printed and the status is 3.

#include <curses.h>

#include <cstdio>
#include <cstdlib>

#include "framework/app_start.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"

void app_cleanup() {}

namespace {

int leave(int) {
    return MR_LEAVE_ALL;
}
int stay(int) {
    return MR_STAY;
}

void show_stack() {
    move(8, 10);
    clrtoeol();
    printw("topic %d depth %d", hp_current_topic(), hp_depth());
    refresh();
}

int run_menu(const char *path) {
    std::FILE *mf = std::fopen(path, "rb");
    WINDOW *mode = newwin(1, 13, 0, COLS - 13);
    WINDOW *line = newwin(1, COLS, 1, 0);
    WINDOW *desc = newwin(1, COLS, 2, 0);
    menu_state *st = mf ? menu_load(mf, line, desc) : nullptr;
    if (!st)
        return 4;
    menu_set_mode_window(st, mode, "Demo");
    mvaddstr(5, 10, "HELP MENU DEMO");
    refresh();
    menu_run(st);
    menu_free(st);
    return 0;
}

} // namespace

menu_action handler_table[] = {leave, stay, nullptr};

int main() {
    ap_start();
    const char *path = std::getenv("DEMO_HELP");
    std::FILE *fp = path ? std::fopen(path, "rb") : nullptr;
    if (!hp_open(lib_dir().c_str(), fp, "Demo", 2, 1)) {
        ap_end_clear();
        std::fprintf(stderr, "hp_open failed: %d\n", hp_errno);
        return 3;
    }
    int status = 0;
    if (const char *menu = std::getenv("DEMO_MENU")) {
        status = run_menu(menu);
    } else {
        mvaddstr(5, 10, "HELP DEMO");
        mvaddstr(6, 10, "1-9 push  o pop  F1 help  q quit");
        show_stack();
        for (;;) {
            int k = get_key();
            if (k == 'q')
                break;
            if (k >= '1' && k <= '9')
                hp_push_topic(k - '0');
            else if (k == 'o')
                hp_pop_topic();
            show_stack();
        }
    }
    ap_end_clear();
    if (fp)
        std::fclose(fp);
    return status;
}
