// A small program for the command-running screen tests: it starts the
// framework, draws a marker screen and, by key, hands the screen over to a
// command (c), runs the allowed-shell check before doing so (!), runs a
// command along PATH without a shell (p), or shows a bottom-line notice (f).
// The commands come from DEMO_CMD and DEMO_PATH_CMD; q ends.  With
// DEMO_CLOCK set, a minute alarm counts its ticks on row 9.

#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/command.h"
#include "framework/keys.h"
#include "framework/snapshot.h"

void app_cleanup() {}

namespace {

void draw_marker() {
    mvaddstr(5, 10, "COMMAND DEMO");
    mvaddstr(6, 10, "c run  ! shell  p path  f flash  q quit");
    refresh();
}

void status_line(const char *text) {
    move(8, 10);
    clrtoeol();
    addstr(text);
    refresh();
}

int ticks = 0;
void tick() {
    mvprintw(9, 10, "ticks %d", ++ticks);
    refresh();
}

void hand_over() {
    WINDOW *snap = scr_save();
    const char *cmd = std::getenv("DEMO_CMD");
    shell_run_screen(cmd ? cmd : "");
    scr_restore(snap);
}

} // namespace

int main() {
    ap_start();
    draw_marker();
    if (std::getenv("DEMO_CLOCK"))
        alarm_start(tick, 60);
    for (;;) {
        int k = get_key();
        if (k == 'q' || k == 354)
            break;
        if (k == 'c') {
            hand_over();
        } else if (k == '!') {
            if (!shell_allowed(ap_user.login.c_str())) {
                beep();
                status_line("shell refused");
            } else {
                hand_over();
            }
        } else if (k == 'p') {
            const char *cmd = std::getenv("DEMO_PATH_CMD");
            int st = run_cmd_path(cmd ? cmd : "", 1, 0);
            char buf[64];
            std::snprintf(buf, sizeof buf, "path status %d", WIFEXITED(st) ? WEXITSTATUS(st) : -1);
            status_line(buf);
        } else if (k == 'f') {
            flash_message("Flash notice");
        }
    }
    ap_end_clear();
    return 0;
}
