// Drives the key reader for the screen tests: nested reading levels stand for
// a menu with screens below it, and every key read is shown on row 3 as
// "L<level> #<count> key <code>", and into row 10 + (count - 1) % 14.  Options:
//   --raw        read without hot keys (get_key_raw)
//   --slot N     bind user key slot N to a function that counts its runs
//   --tick S     start the minute alarm with an S-second interval
//   --idle N     an idle call-back after N ticks without a key
//   --exit-request, --cancel-request   what the interrupt key requests
//   --menu       menu-line and description windows on rows 1 and 2, so
//                control-F shows the soft-label key menu
//   --help FILE  attach the help file FILE (default topic 2)
//   --no-menu-run  no menu counts as running: nothing is there to unwind to
// At level 1 the reader counts as waiting at the top menu, whose last item's
// hot key is "X".  "n" enters a deeper level, cancel (354) leaves one, "q" at
// level 1 ends the program, "w" works a while before the next read, "m"
// redraws the menu windows from their contents, "d" draws their texts afresh,
// a platform event (506) shows its report's position on row 8.
#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/soft_labels.h"
#include "framework/term_input.h"

#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void app_cleanup() {}

namespace {

bool read_raw = false;
// Every key also goes into a ring of rows, so a test that waits for one key
// still sees it when the next has come already.
constexpr int history_row = 10, history_rows = 14;
int count = 0;
int ticks = 0;
int slot_runs = 0;
int slot_number = 0;
WINDOW *line_win = nullptr;
WINDOW *desc_win = nullptr;

void show(int row, const std::string &text) {
    move(row, 0);
    clrtoeol();
    addstr(text.c_str());
    refresh();
}

void on_tick() {
    show(5, "ticks " + std::to_string(++ticks));
}
void on_idle() {
    show(6, "idle after " + std::to_string(ticks) + " ticks");
}
int on_slot() {
    show(7, "slot " + std::to_string(slot_number) + " ran " + std::to_string(++slot_runs));
    return 1;
}
int quit_key() {
    return 'X';
}
WINDOW *menu_line() {
    return line_win;
}
WINDOW *menu_desc() {
    return desc_win;
}

void draw_menu() {
    if (!line_win)
        return;
    werase(line_win);
    waddstr(line_win, "Menu line");
    werase(desc_win);
    waddstr(desc_win, "Description line");
    wnoutrefresh(line_win);
    wnoutrefresh(desc_win);
    doupdate();
}

bool run_level(int level) {
    for (;;) {
        menu_at_top_level = level == 1 && menu_runs;
        int key = read_raw ? get_key_raw() : get_wkey(stdscr);
        menu_at_top_level = 0;
        std::string seen =
            "L" + std::to_string(level) + " #" + std::to_string(++count) + " key " + std::to_string(key);
        if (key == 'd')
            draw_menu();
        if (key == 'm' && line_win) {
            // Redraw the menu windows from what they hold, before the key is
            // reported, so a test that sees the report sees the redraw too.
            touchwin(line_win);
            touchwin(desc_win);
            wnoutrefresh(line_win);
            wnoutrefresh(desc_win);
            doupdate();
        }
        show(3, seen);
        show(history_row + (count - 1) % history_rows, seen);
        if (key == FK_EVENT)
            show(8, "report row " + std::to_string(key_event.row) + " col " + std::to_string(key_event.col));
        if (key == 'w')
            napms(700); // a slow screen: a signal may come before the next read
        if (key == 'q' && level == 1)
            return true;
        if (key == 'n') {
            show(4, "entered L" + std::to_string(level + 1));
            run_level(level + 1);
            show(4, "back at L" + std::to_string(level));
        } else if (key == FK_CANCEL && level > 1) {
            return false;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    int tick_secs = 0, idle_after = 0;
    bool menu = false;
    const char *help_file = nullptr;
    menu_runs = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--raw")
            read_raw = true;
        else if (a == "--slot" && i + 1 < argc)
            slot_number = std::atoi(argv[++i]);
        else if (a == "--tick" && i + 1 < argc)
            tick_secs = std::atoi(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idle_after = std::atoi(argv[++i]);
        else if (a == "--menu")
            menu = true;
        else if (a == "--no-menu-run")
            menu_runs = 0;
        else if (a == "--help" && i + 1 < argc)
            help_file = argv[++i];
        else if (a == "--exit-request")
            set_exit_request(1);
        else if (a == "--cancel-request")
            set_cancel_request();
    }
    ap_start();
    std::FILE *help = help_file ? std::fopen(help_file, "rb") : nullptr;
    if (help_file && !hp_open(lib_dir().c_str(), help, "Keys demo", 2, 1)) {
        ap_end_clear();
        std::fprintf(stderr, "hp_open failed: %d\n", hp_errno);
        return 3;
    }
    key_set_menu_hooks(quit_key, menu_line, menu_desc);
    if (menu) {
        line_win = newwin(1, COLS, 1, 0);
        desc_win = newwin(1, COLS, 2, 0);
        set_window_colour(line_win, menu_window);
        set_window_colour(desc_win, desc_window);
        fkey_set_label(3, "Choices");
        fkey_set_label(8, "Command");
        draw_menu();
    }
    if (slot_number)
        set_fkey_handler(slot_number, on_slot);
    if (idle_after)
        set_idle_handler(on_idle, idle_after);
    if (tick_secs)
        alarm_start(on_tick, tick_secs);
    show(0, "keys demo ready delay " + std::to_string(tgetch_get_esc_delay()));
    run_level(1);
    ap_end_clear();
    if (help)
        std::fclose(help);
    return 0;
}
