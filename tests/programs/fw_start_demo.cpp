// Starts the framework, shows one line, and reacts to a few keys until Return
// ends it through ap_end_clear.  Its app_cleanup appends "cleanup" to the file
// named by FW_DEMO_TRACE, so a test can see that (and how often) it ran.
//   m  puts "marker" into the window title behind the labels' back
//   s  sets label 1 to the text it already has
//   n  sets label 3 to a 12-character text
//   c  clears the labels, then asks for the defaults again
//   Return or q  ends the program
// With the argument "--end-only" it only shuts down, twice, without starting.
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/soft_labels.h"
#include "framework/term_input.h"

#include <curses.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void app_cleanup() {
    if (const char *trace = std::getenv("FW_DEMO_TRACE")) {
        if (FILE *fp = std::fopen(trace, "a")) {
            std::fputs("cleanup\n", fp);
            std::fclose(fp);
        }
    }
}

namespace {

void show(int row, const std::string &text) {
    move(row, 0);
    clrtoeol();
    addstr(text.c_str());
    refresh();
}

// One key from the framework's input layer; a suspension request that breaks
// the read is carried out here, as the key reader does it.
int next_key() {
    for (;;) {
        int k = key_read();
        int err = errno;
        if (ap_suspend_flag)
            ap_suspend();
        if (k >= 0)
            return k;
        if (err != EINTR) {
            errno = err;
            return -1;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--end-only") {
        ap_end_clear();
        ap_end_clear();
        return 0;
    }
    int up = ap_start();
    set_window_colour(stdscr, menu_window);
    show(0, "fw_start_demo ready lines=" + std::to_string(LINES) + " start=" + std::to_string(up));
    int actions = 0;
    for (;;) {
        int k = next_key();
        if (k < 0) {
            int err = errno;
            ap_end_clear();
            std::fprintf(stderr, "fw_start_demo: key read failed: %s\n", std::strerror(err));
            return 2;
        }
        if (k == 352 || k == 'q')
            break;
        switch (k) {
        case 'm':
            std::fputs("\033]0;marker\007", stdout);
            std::fflush(stdout);
            break;
        case 's':
            fkey_set_label(1, fkey_label(1));
            fkey_refresh();
            break;
        case 'n':
            fkey_set_label(3, "Choices12345");
            fkey_refresh();
            break;
        case 'c':
            fkey_clear();
            fkey_defaults();
            break;
        default:
            continue;
        }
        show(1, "done " + std::to_string(++actions));
    }
    ap_end_clear();
    return 0;
}
