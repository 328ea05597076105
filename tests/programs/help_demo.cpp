// A small program for the help screen tests: it attaches the help file
// DEMO_HELP with default topic 2, draws a marker screen and lets the test
// push (digits 1-9) and pop (o) help topics; F1 is the help key.  q ends.
// When hp_open refuses the file, the reason is printed and the status is 3.

#include <curses.h>

#include <cstdio>
#include <cstdlib>

#include "framework/app_start.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/lib_path.h"

void app_cleanup() {}

namespace {

void show_stack() {
    move(8, 10);
    clrtoeol();
    printw("topic %d depth %d", hp_current_topic(), hp_depth());
    refresh();
}

} // namespace

int main() {
    ap_start();
    const char *path = std::getenv("DEMO_HELP");
    std::FILE *fp = path ? std::fopen(path, "rb") : nullptr;
    if (!hp_open(lib_dir().c_str(), fp, "Demo", 2, 1)) {
        ap_end_clear();
        std::fprintf(stderr, "hp_open failed: %d\n", hp_errno);
        return 3;
    }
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
    ap_end_clear();
    if (fp)
        std::fclose(fp);
    return 0;
}
