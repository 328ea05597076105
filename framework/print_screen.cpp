// The print-screen hot key.  With PRINTSCR set the dump is appended to that
// file; otherwise a pop-up asks for a file name, which is replaced.  Either
// file is opened without following a final symbolic link and must be a
// regular file, so the key cannot be turned against another file or device.
#include "framework/print_screen.h"

#include "framework/alarm.h"
#include "framework/keys.h"
#include "framework/messages.h"
#include "framework/screen_dump.h"
#include "framework/windows.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr size_t name_max = 128;
bool busy = false; // print screen pressed inside its own pop-up

// A plain file-name line (stand-in until the one-line editor lands): typed
// characters, backspace, Return or the command key accepts, cancel gives up.
int edit_name(WINDOW *win, const char *prompt, std::string &name) {
    int plen = static_cast<int>(std::string(prompt ? prompt : "").size());
    int width = getmaxx(win);
    for (;;) {
        werase(win);
        mvwaddstr(win, 0, 0, prompt ? prompt : "");
        int room = width - plen - 1;
        size_t from = room > 0 && name.size() > static_cast<size_t>(room) ? name.size() - room : 0;
        waddstr(win, name.c_str() + from);
        wnoutrefresh(win);
        WINDOW *outer = wgetparent(win);
        if (outer)
            touchwin(outer), wnoutrefresh(outer);
        doupdate();
        int key = get_wkey(win);
        if (key == FK_RETURN || key == FK_COMMAND || key == FK_CANCEL || key == FK_BREAK)
            return key;
        if (key == FK_BACKSPACE || key == FK_LEFT) {
            if (!name.empty())
                name.pop_back();
        } else if (key >= 32 && key < 256 && key != 127 && name.size() < name_max) {
            name += static_cast<char>(key);
        } else {
            beep();
        }
    }
}

} // namespace

FILE *print_screen_open(const char *path, bool append) {
    if (!path || !*path)
        return nullptr;
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
    int fd = open(path, flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || (!append && ftruncate(fd, 0) < 0)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *fp = fdopen(fd, append ? "a" : "w");
    if (!fp)
        close(fd);
    return fp;
}

void print_screen() {
    if (busy || !curscr)
        return;
    busy = true;
    WINDOW *snap = dupwin(curscr);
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
        std::string name;
        int key = edit_name(w, msg_get(4, 5), name);
        pp_free(w);
        if (key == FK_RETURN || key == FK_COMMAND) {
            if (FILE *fp = print_screen_open(name.c_str(), false)) {
                screen_dump(snap, fp, 0);
                std::fclose(fp);
            }
        }
    }
    touchwin(snap);
    wnoutrefresh(snap);
    doupdate();
    delwin(snap);
    alarm_restart(was);
    busy = false;
}
