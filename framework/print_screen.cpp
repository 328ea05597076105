// The print-screen hot key.  With PRINTSCR set the dump is appended to that
// file; otherwise a pop-up asks for a file name, which is replaced.  Either
// file is opened without following a final symbolic link and must be a
// regular file, so the key cannot be turned against another file or device.
#include "framework/print_screen.h"

#include "framework/alarm.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/screen_dump.h"
#include "framework/snapshot.h"
#include "framework/user_file.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdlib>

namespace {

constexpr int name_max = 128;
bool busy = false; // print screen pressed inside its own pop-up

} // namespace

FILE *print_screen_open(const char *path, bool append) {
    return user_file_open(path, append, 0666);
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
        if (FILE *fp = print_screen_open(target, true)) {
            screen_dump(snap, fp, 0);
            std::fclose(fp);
        }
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
        if (key == FK_RETURN || key == FK_COMMAND) {
            if (FILE *fp = print_screen_open(name, false)) {
                screen_dump(snap, fp, 0);
                std::fclose(fp);
            }
        }
    }
    scr_restore(snap);
    alarm_restart(was);
    busy = false;
}
