// The print-screen hot key.  With PRINTSCR set the dump is appended to that
// file; otherwise a pop-up asks for a file name, whose content is replaced.
// Either file is opened with the user's own rights, without following a
// final symbolic link, and must be a regular file, so the key cannot be
// turned against another file or device; the dump is made whole in memory
// first, so a write that fails never leaves half of it behind.
#include "framework/print_screen.h"

#include "framework/alarm.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/screen_dump.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdlib>

namespace {

constexpr int name_max = 128;
bool busy = false; // print screen pressed inside its own pop-up

void print_screen_to(WINDOW *snap, const char *path, bool append) {
    if (print_screen_write(snap, path, append) == user_write::not_written)
        beep();
}

} // namespace

user_write print_screen_write(WINDOW *snap, const char *path, bool append) {
    std::string dump = screen_dump_text(snap, 0);
    return append ? user_file_append(path, dump, 0666) : user_file_replace(path, dump, 0666);
}

void print_screen() {
    if (busy || !curscr)
        return;
    busy = true;
    WINDOW *snap = scr_save();
    if (!snap) {
        busy = false;
        return;
    }
    const char *target = std::getenv("PRINTSCR");
    if (target && *target) {
        print_screen_to(snap, target, true);
        delwin(snap);
        busy = false;
        return;
    }
    int was = alarm_stop();
    if (WINDOW *w = pp_new(3, 50, 9, 20)) {
        pp_title(w, msg_get(5, 5), 2);
        char name[name_max + 1] = "";
        el_state ed;
        el_init(&ed, w, name, sizeof name, "", msg_get(4, 5), 0, 1);
        pp_refresh(w);
        int key = el_run(&ed);
        el_release(&ed);
        pp_free(w);
        if (key == FK_RETURN || key == FK_COMMAND)
            print_screen_to(snap, name, false);
    }
    scr_restore(snap);
    alarm_restart(was);
    busy = false;
}
