// Runs the multi-line editor for the screen tests on a file, in a window of
// the given size and place.  When the editor ends, its key goes to standard
// error as "key=K", then the file is written back on the command key (272)
// and "write=R" tells the result.  With -S the first command key runs the
// spelling checker's whole-text check instead ("check=R") and editing goes on.
//
//   mledit_demo [-r rows] [-c cols] [-y row] [-x col] [-m margin] [-S] file
#include "framework/app_start.h"
#include "framework/messages.h"
#include "framework/multiline_editor.h"
#include "framework/spelling.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

void app_cleanup() {}

int main(int argc, char **argv) {
    setlocale(LC_ALL, "");
    int rows = 10, cols = 40, top = 2, left = 0, margin = 0;
    bool spell = false;
    int opt;
    while ((opt = getopt(argc, argv, "r:c:y:x:m:S")) != -1) {
        switch (opt) {
        case 'r':
            rows = std::atoi(optarg);
            break;
        case 'c':
            cols = std::atoi(optarg);
            break;
        case 'y':
            top = std::atoi(optarg);
            break;
        case 'x':
            left = std::atoi(optarg);
            break;
        case 'm':
            margin = std::atoi(optarg);
            break;
        case 'S':
            spell = true;
            break;
        default:
            return 2;
        }
    }
    if (optind >= argc)
        return 2;
    ap_start();
    mvaddstr(0, 2, "mledit demo");
    refresh();
    WINDOW *win = newwin(rows, cols, top, left);
    ed_state *st = ed_mopen(argv[optind], win);
    if (!st) {
        ap_end_clear();
        std::fprintf(stderr, "no store\n");
        return 3;
    }
    if (margin > 0)
        ed_setmarg(st, margin);
    int key = ed_edmulti(st);
    int checked = 0;
    if (spell && key == 272) {
        checked = spell_check_text(st);
        key = ed_edmulti(st);
    }
    int written = ed_mclose(st, key == 272);
    delwin(win);
    ap_end_clear();
    if (spell)
        std::fprintf(stderr, "check=%d\n", checked);
    std::fprintf(stderr, "key=%d\nwrite=%d\n", key, written);
    return 0;
}
