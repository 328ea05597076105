// Drives the error box and the prompt line for the screen tests.  Usage:
//   errors_demo ERRFILE PROMPTFILE
// Rows 1 to 23 hold background text; the error window lies over row 23, the
// prompt line over row 21.  Keys: "e" shows error 2, "m" error 1, "z" the empty box,
// "t" a text that was not read from the file, "p" shows prompt 1, "f"
// flashes prompt 0, "q" quits.  After each box row 0 says
// "result R depth D top T"; any other key shows "key K n N", N counting the
// keys this loop read.
#include "framework/app_start.h"
#include "framework/errors.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/prompts.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

void app_cleanup() {}

namespace {

void status(const std::string &text) {
    mvaddstr(0, 0, text.c_str());
    clrtoeol();
    refresh();
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: errors_demo ERRFILE PROMPTFILE\n");
        return 2;
    }
    ap_start();
    for (int r = 1; r < LINES - 1; ++r)
        mvprintw(r, 0, "background row %d", r);
    refresh();
    WINDOW *errwin = newwin(1, COLS, LINES - 2, 0);
    WINDOW *promptwin = newwin(1, COLS, LINES - 4, 0);
    int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (!err_attach(fd, errwin))
        status("no error file");
    prompt_set_window(promptwin);
    if (!prompts_load(std::fopen(argv[2], "r")))
        status("no prompt file");
    // An optional third argument names a help file, for the help key in the box.
    if (argc > 3 && !hp_attach_file(std::fopen(argv[3], "r"), 1))
        status("no help file");
    // The program's own topic, below whatever the error box pushes.
    hp_push_topic(5);
    status("errors demo ready");
    int keys = 0; // keys this loop read, so a test sees that a box kept its own
    for (;;) {
        int key = get_wkey(stdscr);
        ++keys;
        int r = -1;
        switch (key) {
        case 'e':
            r = err_show_number(-2);
            break;
        case 'm':
            r = err_show_number(-1);
            break;
        case 'z':
            r = err_show_number(0);
            break;
        case 't':
            r = err_show("a text of the program's own");
            break;
        case 'p':
            prompt_show_number(1);
            status("prompt shown");
            continue;
        case 'f':
            prompt_flash_number(0);
            status("prompt flashed");
            continue;
        case 'q':
            ap_end_clear();
            return 0;
        default:
            status("key " + std::to_string(key) + " n " + std::to_string(keys));
            continue;
        }
        status("result " + std::to_string(r) + " depth " + std::to_string(hp_depth()) + " top " +
               std::to_string(hp_current_topic()));
    }
}
